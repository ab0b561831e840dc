// Events in the real engine: the built-in window events reach local pages, a close handler keeps
// the window open, and files dragged from another program arrive as drag events.
'use strict';
const { test, before, after, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn } = require('node:child_process');
const {
  GameHost, launch, toolPath, closeAll, windowId, clientGeometry, x11, sleep, until, linesOf, webProcesses,
} = require('./harness');

const host = new GameHost();
before(() => host.start());
after(() => host.stop());
afterEach(() => closeAll());


function exitCode(app) {
  return Promise.race([app.ended, sleep(10000).then(() => 'timeout')]);
}

// The X window id of the first window whose title is `title`.
function windowNamed(title) {
  const line = x11('wmctrl', '-l').split('\n').find((l) => l.endsWith(` ${title}`));
  return line ? line.split(/\s+/)[0] : null;
}

test('a local page hears the physical size after it sets one', async () => {
  const app = await launch(host, 'local', 'events_resize');
  const sizes = await host.report('resized');
  const id = windowId();
  assert.deepEqual(sizes.at(-1), { width: 1000, height: 600, physical: true });
  assert.ok(sizes.some((s) => s.width === 1280 && s.height === 720), JSON.stringify(sizes));
  const g = clientGeometry(id);
  assert.deepEqual([g.width, g.height], [1000, 600]);
  assert.equal(await app.close(), 0);
});

test('a close handler that prevents the close keeps the window open', async () => {
  const app = await launch(host, 'local', 'events_close_held');
  await host.report('listening');
  x11('wmctrl', '-c', 'Quillmar');
  assert.equal(await host.report('close-requested-1'), 'shell://close-requested');
  x11('wmctrl', '-c', 'Quillmar');
  await host.report('close-requested-2');
  assert.equal(app.proc.exitCode, null, 'still running');
  assert.ok(windowId(), 'the window stays');
  // The page closes the window itself when it is ready.
  host.release('destroy');
  assert.equal(await exitCode(app), 0);
});

test('a listener with the default scope hears the close but the window goes', async () => {
  const app = await launch(host, 'local', 'events_close_any');
  await host.report('listening');
  x11('wmctrl', '-c', 'Quillmar');
  assert.deepEqual(await host.report('close-seen'), { event: 'shell://close-requested', payload: null });
  assert.equal(await exitCode(app), 0);
});

test('a page that stops answering cannot keep its window open', async () => {
  const app = await launch(host, 'local', 'events_close_hung');
  await host.report('listening');
  host.release('hang');
  await host.report('hanging');
  x11('wmctrl', '-c', 'Quillmar');
  assert.equal(await exitCode(app), 0);
});

test('a page whose content process ended cannot keep its window open', async () => {
  const app = await launch(host, 'local', 'events_close_hung');
  await host.report('listening');
  const [webProcess] = webProcesses(app);
  assert.ok(webProcess, 'the launcher has a web content process');
  process.kill(webProcess, 'SIGKILL');
  x11('wmctrl', '-c', 'Quillmar');
  assert.equal(await exitCode(app), 0);
});

test('focus and blur reach the page when another window takes the focus', async (t) => {
  const app = await launch(host, 'local', 'events_focus');
  await host.report('listening');
  const id = await until(() => windowId());
  x11('xdotool', 'windowactivate', '--sync', String(Number(id)));
  const other = spawn('xlogo', ['-geometry', '200x200+50+50'], { stdio: 'ignore' });
  t.after(() => other.kill());
  const otherId = await until(() => windowNamed('xlogo'));
  x11('xdotool', 'windowactivate', '--sync', String(Number(otherId)));
  const blurred = await host.report('focus-1');
  assert.deepEqual(blurred, [false]);
  x11('xdotool', 'windowactivate', '--sync', String(Number(id)));
  assert.deepEqual(await host.report('focus-2'), [false, true]);
  assert.equal(await app.close(), 0);
});

test('the game page may not listen for events', async () => {
  const app = await launch(host, 'events_remote');
  const r = await host.report('remote-events');
  assert.deepEqual(r.listen, { state: 'rejected', value: 'Command plugin:event|listen not allowed by ACL' });
  assert.deepEqual(r.emit, { state: 'rejected', value: 'Command plugin:event|emit not allowed by ACL' });
  assert.equal(await app.close(), 0);
});

// ---- files dragged from another program (XDND) ----

// A file to drag, in a folder of its own.
function fileToDrag(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmar-drag-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const file = path.join(dir, 'saved game.dat');
  fs.writeFileSync(file, 'level 3');
  return file;
}

// Starts the drag source with `file`, once its window is up.
async function startDragSource(t, file) {
  const source = spawn(toolPath('drag_source'), ['1650', '860', file], { stdio: ['ignore', 'pipe', 'inherit'] });
  t.after(() => source.kill());
  const next = linesOf(source, 'the drag source');
  await next((l) => l === 'ready');
  const id = await until(() => windowNamed('drag source'));
  return { id, next };
}

// Presses in the drag source and moves the pointer to `to` in steps, as a hand would; keeps
// moving over the target until it has asked for the files (it has seen the drag), then lets go.
// Answers how the drag ended and where the pointer let go.
async function dragTo(source, to) {
  const g = clientGeometry(source.id);
  const from = { x: g.x + 100, y: g.y + 60 };
  x11('xdotool', 'mousemove', '--sync', String(from.x), String(from.y));
  x11('xdotool', 'mousedown', '1');
  const steps = 24;
  for (let i = 1; i <= steps; i++) {
    const x = Math.round(from.x + ((to.x - from.x) * i) / steps);
    const y = Math.round(from.y + ((to.y - from.y) * i) / steps);
    x11('xdotool', 'mousemove', '--sync', String(x), String(y));
  }
  const asked = source.next((l) => l === 'asked');
  let answered = false;
  asked.then(() => { answered = true; }, () => { answered = true; });
  // Each step goes elsewhere than the last: a synced move to where the pointer is would wait.
  for (let i = 1; !answered; i++) {
    x11('xdotool', 'mousemove', '--sync', String(to.x + (i % 2)), String(to.y));
    await Promise.race([asked.catch(() => {}), sleep(50)]);
  }
  await asked;
  const at = /x:(\d+) y:(\d+)/.exec(x11('xdotool', 'getmouselocation'));
  x11('xdotool', 'mouseup', '1');
  const ended = await source.next((l) => l === 'dropped' || l.startsWith('failed'));
  return { ended, at: { x: Number(at[1]), y: Number(at[2]) } };
}

test('files dragged onto a local page arrive as drag events with their paths', async (t) => {
  const file = fileToDrag(t);
  const app = await launch(host, 'local', 'events_drag');
  await host.report('windowed');
  const id = windowId();
  await until(() => clientGeometry(id).width === 1280);
  const g = clientGeometry(id);
  const source = await startDragSource(t, file);
  const { ended, at } = await dragTo(source, { x: g.x + 300, y: g.y + 200 });
  assert.equal(ended, 'dropped');

  const r = await host.report('drag-drop');
  // The web view fills the window's client area: positions are relative to both.
  const position = { x: at.x - g.x, y: at.y - g.y };
  assert.deepEqual(r.events[0], { type: 'enter', paths: [file], position: r.events[0].position });
  assert.deepEqual(r.events.at(-1), { type: 'drop', paths: [file], position });
  assert.equal(r.events.length, 2, JSON.stringify(r.events));
  assert.ok(r.overs > 0, 'the drag moved over the page');
  assert.equal(r.href, 'shell://localhost/');
  assert.equal(await app.close(), 0);
});

test('a file dropped on the game page does not replace the page', async (t) => {
  const file = fileToDrag(t);
  const app = await launch(host, 'events_drop');
  await host.report('windowed');
  const id = windowId();
  await until(() => clientGeometry(id).width === 1280);
  const g = clientGeometry(id);
  const source = await startDragSource(t, file);
  assert.equal((await dragTo(source, { x: g.x + 300, y: g.y + 200 })).ended, 'dropped');
  host.release('dropped');
  const r = await host.report('still-here');
  assert.match(r.href, /\/QUILLMAR\.html\?mp=1$/);
  assert.equal(r.drops, 0, 'the page saw no drop of its own');
  assert.equal(await app.close(), 0);
});

// ---- the desktop's colour scheme ----

test('the colour scheme of the desktop portal reaches the page as theme changes', async (t) => {
  // A session bus of the test's own, with a stand-in portal on it.
  const bus = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  t.after(() => bus.kill());
  const address = await linesOf(bus, 'dbus-daemon')((l) => l.startsWith('unix:'));
  const portal = spawn(toolPath('fake_portal'), ['dark'], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: address },
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  t.after(() => portal.kill());
  await linesOf(portal, 'the portal')((l) => l === 'ready');

  const saved = process.env.DBUS_SESSION_BUS_ADDRESS;
  process.env.DBUS_SESSION_BUS_ADDRESS = address;
  const app = await launch(host, 'local', 'events_theme');
  if (saved === undefined) delete process.env.DBUS_SESSION_BUS_ADDRESS;
  else process.env.DBUS_SESSION_BUS_ADDRESS = saved;

  // The portal is asked at start; its answer may come before or after the page listens.
  let changes = 0;
  if (await host.report('listening') !== 'dark') {
    changes += 1;
    assert.deepEqual(await host.report(`theme-${changes}`), { payload: 'dark', now: 'dark' });
  }
  portal.stdin.write('light\n');
  changes += 1;
  assert.deepEqual(await host.report(`theme-${changes}`), { payload: 'light', now: 'light' });
  portal.stdin.write('dark\n');
  changes += 1;
  assert.deepEqual(await host.report(`theme-${changes}`), { payload: 'dark', now: 'dark' });
  assert.equal(await app.close(), 0);
});

