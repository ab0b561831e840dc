// What a game needs from its window, in the real engine: the full-screen keys, pointer lock,
// keys and buttons that must not leave the game, visibility, sound without a gesture, the
// desktop kept awake, and gamepads.
'use strict';
const { test, before, after, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const readline = require('node:readline');
const { spawn } = require('node:child_process');
const {
  GameHost, launch, toolPath, closeAll, windowId, clientGeometry, x11, sleep, until, linesOf,
} = require('./harness');

const host = new GameHost();
before(() => host.start());
after(() => host.stop());
afterEach(() => closeAll());

// Starts the launcher on `part` of the game scenario, on the game page or in the local front end.
async function launchGame(part, { local = false, ...values } = {}) {
  host.values = { part, ...values };
  const app = await launch(host, local ? 'local' : 'game', local ? 'game' : 'none');
  const ready = await host.report('ready');
  const id = await until(() => windowId());
  return { app, ready, id };
}

// Types `keys` (xdotool's names) into the launcher's window, brought to the front first.
function press(id, ...keys) {
  x11('xdotool', 'windowactivate', '--sync', String(Number(id)));
  x11('xdotool', 'key', ...keys);
}

function sized(id, width, height) {
  const g = clientGeometry(id);
  return g.width === width && g.height === height;
}

// The window's full-screen state as the window manager sets it: the state when called, then
// every change, in order.
async function watchFullscreen(t, id) {
  const spy = spawn('xprop', ['-spy', '-id', id, '_NET_WM_STATE'], { stdio: ['ignore', 'pipe', 'ignore'] });
  t.after(() => spy.kill());
  const states = [];
  readline.createInterface({ input: spy.stdout }).on('line', (line) => {
    const on = line.includes('_NET_WM_STATE_FULLSCREEN');
    if (states.at(-1) !== on) states.push(on);
  });
  await until(() => states.length > 0);
  return states;
}

// ---- F11 and Alt+Enter ----

const pages = [
  { name: 'the game page', local: false },
  { name: 'a local page', local: true },
];

for (const page of pages) {
  test(`F11 and Alt+Enter leave and enter full screen, the size restored (${page.name})`, async (t) => {
    const { app, id } = await launchGame('keys', { local: page.local });
    const states = await watchFullscreen(t, id);
    await until(() => states.at(-1) === true && sized(id, 1920, 1080));
    for (const key of ['F11', 'alt+Return']) {
      press(id, key);
      await until(() => states.at(-1) === false && sized(id, 1280, 720));
      press(id, key);
      await until(() => states.at(-1) === true && sized(id, 1920, 1080));
    }
    assert.deepEqual(states, [true, false, true, false, true]);
    if (page.local) {
      // The page hears the sizes as it would from the window operations.
      const sizes = () => host.reports.filter((r) => r.name.startsWith('resized-')).map((r) => r.value);
      await until(() => sizes().filter((s) => s.width === 1280 && s.height === 720).length >= 2 &&
                        sizes().at(-1).width === 1920);
    }
    assert.equal(await app.close(), 0);
  });

  test(`a page that handles F11 and Alt+Enter itself keeps its window as it is (${page.name})`, async (t) => {
    const { app, id } = await launchGame('keys', { local: page.local, prevent: true });
    const states = await watchFullscreen(t, id);
    await until(() => states.at(-1) === true && sized(id, 1920, 1080));
    press(id, 'F11');
    assert.equal((await host.report('F11-1')).prevented, true);
    press(id, 'alt+Return');
    assert.equal((await host.report('Enter-1')).prevented, true);
    // Once the page lets the key go, the same key works: the two before it changed nothing.
    host.release('allow');
    await host.report('allowed');
    press(id, 'F11');
    assert.equal((await host.report('F11-2')).prevented, false);
    await until(() => states.at(-1) === false && sized(id, 1280, 720));
    assert.deepEqual(states, [true, false]);
    assert.equal(await app.close(), 0);
  });
}

// ---- what already works, kept working ----

test('a click locks the pointer, relative motion reaches the page, Esc releases it', async () => {
  const { app, id } = await launchGame('pointer');
  const g = clientGeometry(id);
  x11('xdotool', 'mousemove', '--sync', String(g.x + 400), String(g.y + 300));
  x11('xdotool', 'click', '1');
  assert.equal(await host.report('lock-1'), true);
  // The engine keeps the pointer where it was locked: motion comes as movementX/Y only.
  const moved = host.report('moved', 30000);
  let done = false;
  moved.then(() => { done = true; }, () => { done = true; });
  while (!done) {
    x11('xdotool', 'mousemove_relative', '--', '8', '4');
    await Promise.race([moved.catch(() => {}), sleep(50)]);
  }
  const motion = await moved;
  assert.ok(motion.x > 0 && motion.y > 0, JSON.stringify(motion));
  x11('xdotool', 'key', 'Escape');
  assert.equal(await host.report('lock-2'), false);
  assert.equal(await app.close(), 0);
});

test('history keys, the back button, find and print leave the game where it is', async () => {
  const { app, id, ready } = await launchGame('stay');
  assert.match(ready, /#two$/);
  // Each row: what the player does, and what the page hears of it (keys the page always hears:
  // the launcher neither goes back nor opens a find bar or print dialog over the game).
  const rows = [
    { name: 'Alt+Left', act: () => press(id, 'alt+Left'), heard: 'ArrowLeft-1' },
    { name: 'Backspace', act: () => press(id, 'BackSpace'), heard: 'Backspace-1' },
    { name: 'back button', act: () => x11('xdotool', 'click', '8'), heard: null },
    { name: 'Ctrl+F', act: () => press(id, 'ctrl+f'), heard: 'f-1' },
    { name: 'Ctrl+P', act: () => press(id, 'ctrl+p'), heard: 'p-1' },
  ];
  const g = clientGeometry(id);
  x11('xdotool', 'mousemove', '--sync', String(g.x + 400), String(g.y + 300));
  for (const row of rows) {
    row.act();
    // A key typed after it reaches the page once the page has had its turn at the row's input.
    press(id, 'x');
    const after = await host.report(`x-${rows.indexOf(row) + 1}`);
    assert.match(after.href, /#two$/, row.name);
    assert.equal(after.focused, true, `${row.name}: the game keeps the keyboard`);
    if (row.heard) await host.report(row.heard);
  }
  assert.equal(host.reports.filter((r) => r.name.startsWith('popstate-') || r.name === 'pagehide').length, 0);
  assert.equal(x11('wmctrl', '-l').split('\n').filter((l) => l.trim()).length, 1, 'no other window');
  assert.equal(await app.close(), 0);
});

test('a minimised game sees visibilitychange, and again when it comes back', async () => {
  const { app, id, ready } = await launchGame('visibility');
  assert.equal(ready, 'visible');
  x11('xdotool', 'windowminimize', '--sync', String(Number(id)));
  assert.equal(await host.report('visibility-1'), 'hidden');
  x11('wmctrl', '-i', '-a', id);
  assert.equal(await host.report('visibility-2'), 'visible');
  assert.equal(await app.close(), 0);
});

test('the game plays sound without a gesture', async () => {
  const { app } = await launchGame('media');
  const r = await host.report('played');
  assert.deepEqual(r.played, { state: 'fulfilled' });
  assert.equal(r.paused, false);
  assert.equal(await app.close(), 0);
});

// ---- the desktop kept awake ----

test('the desktop stays awake while the game is in front in full screen or plays sound', async (t) => {
  // A stand-in screensaver service on the test's session bus, which the launcher uses.
  const saver = spawn(toolPath('fake_screensaver'), [], { stdio: ['ignore', 'pipe', 'inherit'] });
  t.after(() => saver.kill());
  const next = linesOf(saver, 'the screensaver');
  await next((l) => l === 'ready');
  const { app, id } = await launchGame('awake');
  const states = await watchFullscreen(t, id);

  // In front and full screen at the start.
  assert.equal(await next((l) => l.startsWith('inhibit ')), 'inhibit 1 Quillmar: Playing a game');
  x11('xdotool', 'windowminimize', '--sync', String(Number(id)));
  assert.equal(await next(() => true), 'uninhibit 1');
  x11('wmctrl', '-i', '-a', id);
  assert.match(await next(() => true), /^inhibit 2 /);
  press(id, 'F11');
  await until(() => states.at(-1) === false);
  assert.equal(await next(() => true), 'uninhibit 2');
  // Out of full screen, sound holds it.
  host.release('play');
  assert.deepEqual(await host.report('played'), { state: 'fulfilled' });
  assert.match(await next(() => true), /^inhibit 3 /);
  host.release('pause');
  await host.report('paused');
  assert.equal(await next(() => true), 'uninhibit 3');
  press(id, 'F11');
  assert.match(await next(() => true), /^inhibit 4 /);
  // The launcher lets go as it ends.
  assert.equal(await app.close(), 0);
  assert.equal(await next(() => true), 'uninhibit 4');
  assert.deepEqual(next.lines, [], 'nothing more');
});

// ---- gamepads ----

test('the Gamepad API is there for the game', async () => {
  const { app } = await launchGame('gamepad');
  const r = await host.report('gamepads');
  // This machine has no uinput device (its kernel has none), so no pad can be made to appear:
  // what shows is the API a pad would reach, in the secure context it needs.
  assert.deepEqual(r, { api: 'function', list: true, connected: 0, secure: true });
  assert.equal(await app.close(), 0);
});
