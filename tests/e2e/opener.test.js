// Links and files leave the launcher through the real desktop plumbing: GIO's default handler
// registry, read from the XDG mime-apps files of a temporary home where a recording handler is
// the default for web links and folders, and a stand-in file manager that owns
// org.freedesktop.FileManager1 on the run's private session bus.
'use strict';
const { test, before, after, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn } = require('node:child_process');
const { GameHost, launch, launcherPath, toolPath, closeAll, windowId, x11, until, port } = require('./harness');

const host = new GameHost();
before(() => host.start());
after(() => host.stop());
afterEach(() => closeAll());

// A home whose desktop opens web and mail links and folders with a handler that records them.
function desktopHome() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmar-desktop-'));
  const data = path.join(dir, 'data');
  const config = path.join(dir, 'config');
  const record = path.join(dir, 'handled.txt');
  const handler = path.join(dir, 'record-link');
  fs.mkdirSync(path.join(data, 'applications'), { recursive: true });
  fs.mkdirSync(config, { recursive: true });
  fs.writeFileSync(handler, '#!/bin/sh\nprintf \'%s\\n\' "$2" >>"$1"\n', { mode: 0o755 });
  const types = ['x-scheme-handler/http', 'x-scheme-handler/https', 'x-scheme-handler/mailto',
                 'inode/directory'];
  fs.writeFileSync(path.join(data, 'applications', 'quillmar-test-handler.desktop'), [
    '[Desktop Entry]', 'Type=Application', 'Name=Test link handler', 'NoDisplay=true',
    `Exec=${handler} ${record} %u`, `MimeType=${types.join(';')};`, ''].join('\n'));
  fs.writeFileSync(path.join(config, 'mimeapps.list'), ['[Default Applications]',
    ...types.map((t) => `${t}=quillmar-test-handler.desktop`), ''].join('\n'));
  return {
    dir,
    env: { XDG_DATA_HOME: data, XDG_CONFIG_HOME: config, XDG_CACHE_HOME: path.join(dir, 'cache') },
    handled: () => (fs.existsSync(record) ? fs.readFileSync(record, 'utf8').split('\n').filter(Boolean) : []),
    remove: () => fs.rmSync(dir, { recursive: true, force: true }),
  };
}

// The stand-in file manager on the session bus, recording its calls; resolves once it owns its
// name.
function startFileManager(record) {
  const proc = spawn(toolPath('file_manager'), [record], { stdio: ['ignore', 'pipe', 'inherit'] });
  const exited = new Promise((resolve) => proc.on('exit', resolve));
  const ready = new Promise((resolve, reject) => {
    proc.stdout.on('data', (chunk) => { if (String(chunk).includes('ready')) resolve(); });
    exited.then(() => reject(new Error('the file manager stopped before it was ready')));
  });
  return {
    ready,
    calls: () => (fs.existsSync(record)
      ? fs.readFileSync(record, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l)) : []),
    stop: async () => { proc.kill(); await exited; },
  };
}

function clickAt({ x, y }, ...modifiers) {
  const id = windowId();
  x11('xdotool', 'windowactivate', '--sync', String(Number(id)));
  const args = [];
  for (const key of modifiers) args.push('keydown', key);
  args.push('mousemove', '--sync', String(x), String(y), 'click', '1');
  for (const key of modifiers) args.push('keyup', key);
  x11('xdotool', ...args);
}

test('local pages open links and reveal files through the desktop', async (t) => {
  const home = desktopHome();
  t.after(home.remove);
  const files = path.join(home.dir, 'files');
  const paths = [path.join(files, 'one', 'a.txt'), path.join(files, 'two', 'b c.txt'),
                 path.join(files, 'one', 'd.txt')];
  for (const p of paths) {
    fs.mkdirSync(path.dirname(p), { recursive: true });
    fs.writeFileSync(p, 'x');
  }
  host.values = { paths, missing: path.join(files, 'missing.txt') };
  const fileManager = startFileManager(path.join(home.dir, 'file-manager.jsonl'));
  t.after(() => fileManager.stop());
  await fileManager.ready;

  const app = await launch(host, 'local', 'opener', [launcherPath], { env: home.env });
  const links = await host.report('links');

  // A link meant for a new window goes to the handler, normalised; so does a same-window link
  // clicked with Ctrl held. The page stays where it is.
  clickAt(links.blank);
  await until(() => home.handled().length === 1);
  clickAt(links.plain, 'ctrl');
  await until(() => home.handled().length === 2);
  assert.deepEqual(home.handled(), ['https://example.test/', `https://127.0.0.1:${port}/landed.html`]);
  host.release('clicked');
  const clicks = await host.report('clicks');
  assert.deepEqual(clicks.clicks, [{ id: 'blank', prevented: true }, { id: 'plain', prevented: true }]);
  assert.equal(clicks.href, 'shell://localhost/');

  // One file manager request per folder, with the files of that folder. (The namespace's
  // functions resolve with nothing.)
  const done = { state: 'fulfilled' };
  assert.deepEqual(await host.report('revealed'), done);
  const uri = (p) => `file://${p.split('/').map(encodeURIComponent).join('/')}`;
  assert.deepEqual(fileManager.calls(), [
    { method: 'ShowItems', uris: [uri(paths[0]), uri(paths[2])], startupId: '' },
    { method: 'ShowItems', uris: [uri(paths[1])], startupId: '' },
  ]);

  // Without a file manager the folder itself opens with its handler.
  await fileManager.stop();
  host.release('without-file-manager');
  assert.deepEqual(await host.report('revealed-alone'), done);
  const folder = path.dirname(paths[0]);
  assert.ok([folder, uri(folder)].includes(home.handled()[2]), home.handled()[2]);

  // Bad input gets its texts, and nothing the scope did not admit reaches the desktop.
  host.release('bad-input');
  const bad = await host.report('bad-input', 60000);
  const refused = (value) => ({ state: 'rejected', value });
  assert.deepEqual(bad.file, refused('Not allowed to open url file:///etc/passwd'));
  assert.deepEqual(bad.withProgram, refused('Not allowed to open url https://example.test/ with firefox'));
  assert.deepEqual(bad.capitals, refused('Not allowed to open url HTTPS://EXAMPLE.TEST/'));
  assert.deepEqual(bad.zero, refused('Invalid argument (os error 22)'));
  assert.equal(bad.hugeFile, 'Not allowed to open url file:///'.length + (1 << 20));
  // The handler's command cannot carry a 1 MiB argument: the system refuses to start it (E2BIG).
  assert.equal(bad.hugeLink.state, 'rejected');
  assert.match(bad.hugeLink.value, / \(os error 7\)$/);
  // No handler is registered for tel: links in this home (EOPNOTSUPP).
  assert.equal(bad.noHandler.state, 'rejected');
  assert.match(bad.noHandler.value, / \(os error 95\)$/);
  assert.deepEqual(bad.missing, refused("path doesn't exist"));
  assert.deepEqual(bad.zeroPath, refused("path doesn't exist"));
  assert.deepEqual(bad.hugePath, refused("path doesn't exist"));
  assert.deepEqual(bad.empty, done);
  assert.deepEqual(bad.root, refused("Path doesn't have a parent: /"));
  assert.deepEqual(bad.openPath, refused('Command plugin:opener|open_path not allowed by ACL'));
  assert.equal(home.handled().length, 3, JSON.stringify(home.handled().map((l) => l.slice(0, 80))));

  // An ordinary click on a same-window link navigates the web view.
  host.release('navigate');
  await host.report('navigate');
  clickAt(links.plain);
  assert.equal(await host.report('landed'), `https://127.0.0.1:${port}/landed.html`);
  assert.equal(home.handled().length, 3);
  assert.equal(await app.close(), 0);
});

test('the game page cannot open links: its click is cancelled and its call refused', async (t) => {
  const home = desktopHome();
  t.after(home.remove);
  const app = await launch(host, 'opener_remote', 'none', [launcherPath], { env: home.env });
  const link = await host.report('link');
  clickAt(link);
  assert.equal(await host.report('click'), true, 'the click was cancelled');
  host.release('clicked');
  const r = await host.report('remote');
  assert.equal(r.href, `https://127.0.0.1:${port}/QUILLMAR.html?mp=1`);
  assert.deepEqual(r.call, { state: 'rejected', value: 'Command plugin:opener|open_url not allowed by ACL' });
  assert.deepEqual(home.handled(), []);
  assert.equal(await app.close(), 0);
});
