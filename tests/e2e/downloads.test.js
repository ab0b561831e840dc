// Downloads in the real engine: a file lands only where the player chose, for a download the
// player started in the game's document; every other way is refused with one line on standard
// error, and the page never leaves its document. Each launch gets a home of its own, whose
// Downloads folder (named in its user-dirs.dirs) is where the save dialog opens.
'use strict';
const { test, before, after, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { GameHost, savedBytes, launch, launcherPath, closeAll, windowId, x11, until, port } = require('./harness');

const host = new GameHost();
before(() => host.start());
after(() => host.stop());
afterEach(() => closeAll());

const gameUrl = `https://127.0.0.1:${port}/QUILLMAR.html?mp=1`;

// A home with an empty Downloads folder, and a folder beside it for files the player places.
function downloadHome() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmar-downloads-'));
  const home = path.join(dir, 'home');
  const config = path.join(home, '.config');
  const downloads = path.join(home, 'Downloads');
  const elsewhere = path.join(dir, 'elsewhere');
  for (const d of [config, downloads, elsewhere]) fs.mkdirSync(d, { recursive: true });
  fs.writeFileSync(path.join(config, 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n');
  // Every file under the home and beside it, but the settings written above.
  const files = () => fs.readdirSync(dir, { recursive: true })
    .filter((f) => fs.statSync(path.join(dir, f)).isFile() && !f.endsWith('user-dirs.dirs'))
    .filter((f) => !f.startsWith(`home${path.sep}.`));  // toolkit settings and caches
  return {
    downloads, elsewhere, files,
    env: { HOME: home, XDG_CONFIG_HOME: config },
    remove: () => fs.rmSync(dir, { recursive: true, force: true }),
  };
}

// The launcher in a home of its own, its page trying downloads `way`; answers once the page is
// ready, with what it reported then.
async function launchTrying(t, way) {
  const home = downloadHome();
  t.after(home.remove);
  host.values = { way };
  const app = await launch(host, 'downloads', 'none', [launcherPath], { env: home.env });
  return { home, app, ready: await host.report('ready') };
}

// Where the page is and whether its state survived, asked after step `step`.
async function pageAfter(step) {
  host.release(`check-${step}`);
  return host.report(`check-${step}`);
}

function refusals(app) {
  return app.stderr().split('\n').filter((l) => l.includes('download refused'));
}

for (const [way, reason] of [
  ['frame', 'started in a child frame'],
  ['script', 'not started by the player'],
  ['navigate', 'not started by the player'],
]) {
  test(`a download ${way === 'frame' ? 'in a child frame' : way === 'script'
    ? 'a script starts alone' : 'the top document is sent to by script'} is refused`, async (t) => {
    const { home, app } = await launchTrying(t, way);
    await until(() => refusals(app).length > 0, 15000);
    assert.deepEqual(refusals(app),
      [`quillmar: download refused (${reason}): from https://127.0.0.1:${port}`]);
    assert.doesNotMatch(app.stderr(), /s3cret/);
    assert.deepEqual(await pageAfter(0), { href: gameUrl, kept: true });
    assert.deepEqual(home.files(), []);
    assert.equal(await app.close(), 0);
  });
}

// Clicks at a point of the launcher's page.
function clickAt({ x, y }) {
  const id = windowId();
  x11('xdotool', 'windowactivate', '--sync', String(Number(id)));
  const geometry = x11('xdotool', 'getwindowgeometry', '--shell', String(Number(id)));
  const at = (name) => Number(new RegExp(`${name}=(-?\\d+)`).exec(geometry)[1]);
  x11('xdotool', 'mousemove', '--sync', String(at('X') + x), String(at('Y') + y), 'click', '1');
}

// The save dialog, once the launcher shows it: answers its window id.
async function saveDialog() {
  const line = await until(() => x11('wmctrl', '-l').split('\n').find((l) => / Save File$/.test(l)), 15000);
  const id = String(Number(line.split(/\s+/)[0]));
  x11('xdotool', 'windowactivate', '--sync', id);
  return id;
}

const dialogGone = () => until(() => !/ Save File$/m.test(x11('wmctrl', '-l')), 15000);

// The whole file, once the engine has written it.
const landed = (file) => until(() => fs.existsSync(file) &&
  fs.readFileSync(file).equals(savedBytes), 15000);

// In the save dialog the player types where the file goes, as a path, and presses Return; answers
// once the whole file is there and the dialog has gone.
async function saveAs(file) {
  await saveDialog();
  x11('xdotool', 'key', 'ctrl+a');
  x11('xdotool', 'type', '--delay', '20', file);
  x11('xdotool', 'key', 'Return');
  await landed(file);
  await dialogGone();
}

test('a download the player starts opens the save dialog; the file lands only where chosen', async (t) => {
  const { home, app, ready: links } = await launchTrying(t, 'click');

  // Accepted as proposed: the Downloads folder, under the name the link suggests.
  clickAt(links.save);
  await saveDialog();
  x11('xdotool', 'key', 'Return');
  await landed(path.join(home.downloads, 'save.bin'));
  assert.deepEqual(home.files(), [path.join('home', 'Downloads', 'save.bin')]);
  assert.deepEqual(await pageAfter(0), { href: gameUrl, kept: true });

  // A response the server marks to be saved, placed by the player elsewhere, typed as a path.
  clickAt(links.report);
  await saveAs(path.join(home.elsewhere, 'chosen name.bin'));
  assert.deepEqual(home.files().sort(),
    [path.join('elsewhere', 'chosen name.bin'), path.join('home', 'Downloads', 'save.bin')]);
  assert.deepEqual(await pageAfter(1), { href: gameUrl, kept: true });

  // A save button whose click makes the file in the page: saved where the player says.
  clickAt(links.export);
  await saveAs(path.join(home.elsewhere, 'export.bin'));

  // Cancelled: nothing more lands, not even in part.
  fs.rmSync(path.join(home.downloads, 'save.bin'));
  clickAt(links.save);
  await saveDialog();
  x11('xdotool', 'key', 'Escape');
  await dialogGone();
  assert.deepEqual(await pageAfter(2), { href: gameUrl, kept: true });
  assert.deepEqual(home.files().sort(),
    [path.join('elsewhere', 'chosen name.bin'), path.join('elsewhere', 'export.bin')]);
  assert.deepEqual(refusals(app), []);
  assert.equal(await app.close(), 0);
});

test('a link the player clicks in a child frame is refused, one of the top document is not', async (t) => {
  const { home, app, ready: links } = await launchTrying(t, 'frame-click');
  clickAt(links.inner);
  await until(() => refusals(app).length > 0, 15000);
  assert.deepEqual(refusals(app),
    [`quillmar: download refused (started in a child frame): from https://127.0.0.1:${port}`]);
  // Back in the game's own document, the player's click is the player's again.
  clickAt(links.save);
  await saveDialog();
  x11('xdotool', 'key', 'Return');
  await landed(path.join(home.downloads, 'save.bin'));
  assert.deepEqual(await pageAfter(0), { href: gameUrl, kept: true });
  assert.deepEqual(home.files(), [path.join('home', 'Downloads', 'save.bin')]);
  assert.equal(refusals(app).length, 1);
  assert.equal(await app.close(), 0);
});
