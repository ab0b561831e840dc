// Path, app and web view facts in the real engine, for local pages and refused to the game page;
// and the Debian package, installed into a throw-away root, started from there.
'use strict';
const { test, before, after, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { GameHost, launch, closeAll, windowId, clientGeometry, x11, until } = require('./harness');

const host = new GameHost();
before(() => host.start());
after(() => host.stop());
afterEach(() => closeAll());

const fulfilled = (value) => ({ state: 'fulfilled', value });

// Waits until the window is full screen and its client area has the screen's size, then lets
// the page measure its web view.
async function measured(id) {
  await until(() => /_NET_WM_STATE_FULLSCREEN/.test(x11('xprop', '-id', id, '_NET_WM_STATE')));
  await until(() => clientGeometry(id).width === 1920 && clientGeometry(id).height === 1080);
  host.release('measure');
  return host.report('geometry');
}

test('a local page reads its folders, path texts, identity and web view', async () => {
  const app = await launch(host, 'local', 'paths_app');
  const f = await host.report('facts');
  const data = `${app.data}/com.quillmar.launcher`;
  assert.deepEqual(f.appDataDir, fulfilled(data));
  assert.deepEqual(f.appLogDir, fulfilled(`${data}/logs`));
  // A build tree keeps its resources beside the program.
  assert.deepEqual(f.resourceDir, fulfilled(path.dirname(app.command[0])));
  const runtime = process.env.XDG_RUNTIME_DIR;
  assert.deepEqual(f.runtimeDir, runtime && fs.existsSync(runtime)
    ? fulfilled(runtime) : { state: 'rejected', value: 'unknown path' });
  assert.deepEqual(f.join, fulfilled('saves/slot-1.json'));
  assert.deepEqual(f.normalize, fulfilled('a/c/'));
  assert.deepEqual(f.resolve, fulfilled('/tmp/y'));
  assert.deepEqual(f.dirname, { state: 'rejected', value: 'path does not have a parent' });
  assert.equal(f.sep, '/');
  assert.equal(f.delimiter, ':');
  assert.deepEqual(f.name, fulfilled('Quillmar'));
  assert.deepEqual(f.version, fulfilled('0.1.0'));
  assert.deepEqual(f.identifier, fulfilled('com.quillmar.launcher'));
  assert.deepEqual(f.shellVersion, fulfilled('2.11.2'));
  assert.deepEqual(f.bundleType, fulfilled(null), 'a build no package delivered');
  assert.deepEqual(f.multipleWindows, fulfilled(true));
  assert.deepEqual(f.webviews, fulfilled([{ windowLabel: 'main', label: 'main' }]));

  // The web view fills the client area: no menu bar above it.
  const g = await measured(windowId());
  const client = clientGeometry(windowId());
  assert.deepEqual(g.position, fulfilled({ x: 0, y: 0 }));
  assert.deepEqual(g.size, fulfilled({ width: client.width, height: client.height }));
  assert.deepEqual(g.size, g.inner);
  assert.deepEqual(g.unlabelled, g.size);
  assert.equal(await app.close(), 0);
});

test('the game page is refused path, app and web view facts', async () => {
  const app = await launch(host, 'paths_refused');
  const r = await host.report('refused');
  for (const [cmd, result] of Object.entries(r)) {
    assert.deepEqual(result, { state: 'rejected', value: `Command ${cmd} not allowed by ACL` }, cmd);
  }
  assert.equal(Object.keys(r).length, 8);
  assert.equal(await app.close(), 0);
});

test('the Debian package installs into a root of its own, starts, and knows it is a deb', async (t) => {
  const deb = process.env.QUILLMAR_E2E_DEB;
  if (!deb) {
    t.skip('no package was built (QUILLMAR_E2E_DEB)');
    return;
  }
  // A throw-away root with an empty package database; the libraries come from this machine.
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmar-root-'));
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  const admin = path.join(root, 'var/lib/dpkg');
  for (const dir of ['info', 'updates', 'triggers']) fs.mkdirSync(path.join(admin, dir), { recursive: true });
  fs.writeFileSync(path.join(admin, 'status'), '');
  fs.writeFileSync(path.join(admin, 'available'), '');
  execFileSync('dpkg', [`--root=${root}`, '--force-depends', '--force-not-root', '--force-script-chrootless',
                        '--log=/dev/null', '--install', deb], { stdio: 'pipe' });
  const installed = path.join(root, 'usr/bin/quillmar');
  assert.ok(fs.existsSync(installed), 'the launcher is in /usr/bin');

  const app = await launch(host, 'local', 'paths_app', [installed]);
  const f = await host.report('facts');
  assert.deepEqual(f.bundleType, fulfilled('deb'));
  assert.deepEqual(f.resourceDir, fulfilled(path.join(root, 'usr/share/quillmar')));
  assert.ok(windowId(), 'its window is open');
  assert.equal(await app.close(), 0);
});
