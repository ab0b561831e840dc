// Menus in the real engine: a menu bar and a context menu built by a local page, chosen with
// the mouse and the keyboard, and the game page kept away from them.
'use strict';
const { test, before, after, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { GameHost, launch, closeAll, windowId, clientGeometry, x11, until } = require('./harness');

const host = new GameHost();
before(() => host.start());
after(() => host.stop());
afterEach(() => closeAll());

const screenshots = path.resolve(__dirname, '../../build/e2e/screenshots');

// Top-level windows with their absolute top-left corner and size.
function topLevelWindows() {
  const out = x11('xwininfo', '-root', '-children');
  return [...out.matchAll(/(0x[0-9a-f]+) .*?\s(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)/g)]
    .map(([, id, w, h, x, y]) => ({ id, width: Number(w), height: Number(h), x: Number(x), y: Number(y) }));
}

// A deliberate click: GTK reads a release within half a second of the press that opened a menu
// bar as the start of click-to-open navigation rather than a choice, so the button is held a
// moment as a person choosing an item holds it.
function click(x, y) {
  x11('xdotool', 'mousemove', '--sync', String(Math.round(x)), String(Math.round(y)),
      'mousedown', '1', 'sleep', '0.7', 'mouseup', '1');
}

test('a menu bar and a context menu deliver the chosen item on its channel', async () => {
  const app = await launch(host, 'local', 'menus');
  const bar = await host.report('bar');
  assert.equal(bar.previous, null);
  assert.deepEqual(bar.tray, { state: 'rejected', value: 'plugin tray not found' });
  const id = await until(() => windowId());
  const client = clientGeometry(id);
  // Full screen at scale 1: the web view had the whole client area and now has what the bar
  // leaves of it.
  assert.equal(bar.before, client.height);
  const barHeight = client.height - bar.after;
  assert.ok(barHeight >= 16 && barHeight <= 64, `menu bar height ${barHeight}`);
  // The web view's place, relative to the client area, shows the bar above it.
  assert.deepEqual(bar.webviewPosition, { x: 0, y: barHeight });

  // "Start" is the bar's first item: a click on it, then its shortcut.
  click(client.x + 20, client.y + barHeight / 2);
  assert.equal(await host.report('chosen-1'), 'start');
  x11('xdotool', 'windowactivate', '--sync', String(Number(id)));
  x11('xdotool', 'key', 'shift+alt+k');
  assert.equal(await host.report('chosen-2'), 'start');
  // The check item's shortcut turns it on.
  x11('xdotool', 'key', 'ctrl+shift+m');
  assert.equal(await host.report('chosen-3'), 'music');
  host.release('check');
  assert.equal(await host.report('checked'), true);

  // The context menu opens with its top-left corner at (200, 150) in the web view.
  host.release('popup');
  await host.report('popup');
  const corner = { x: client.x + 200, y: client.y + barHeight + 150 };
  const menu = await until(() => topLevelWindows().find((w) =>
    Math.abs(w.x - corner.x) <= 4 && Math.abs(w.y - corner.y) <= 4 && w.width > 20 && w.height > 20));
  fs.mkdirSync(screenshots, { recursive: true });
  x11('import', '-window', 'root', path.join(screenshots, 'menu-bar-and-context-menu.png'));
  // "Inspect" is its first item.
  click(menu.x + 30, menu.y + 14);
  assert.equal(await host.report('chosen-4'), 'inspect');
  assert.equal(await app.close(), 0);
});

test('the game page is refused every image, menu and resource command', async () => {
  const app = await launch(host, 'menus_refused');
  const answers = await host.report('refused');
  for (const [command, answer] of Object.entries(answers)) {
    assert.deepEqual(answer, { state: 'rejected', value: `Command ${command} not allowed by ACL` });
  }
  assert.equal(await app.close(), 0);
});
