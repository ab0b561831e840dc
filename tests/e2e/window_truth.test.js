// A window that tells the truth: scale 2 in the engine, and a Wayland desktop.
'use strict';
const { test, before, after, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const { GameHost, launch, closeAll, windowId, clientGeometry, startWeston, until } = require('./harness');

const host = new GameHost();
before(() => host.start());
after(() => host.stop());
afterEach(() => closeAll());

test('at scale 2 sizes are physical pixels, and halves round up', async () => {
  const app = await launch(host, 'local', 'window_facts', undefined, { env: { GDK_SCALE: '2' } });
  const facts = await host.report('facts');
  assert.equal(facts.fullscreen, true);
  assert.equal(facts.scale, 2);
  // Xvfb's 1920x1080 pixels, which GTK lays out as 960x540 logical ones.
  assert.deepEqual(facts.monitor.size, { width: 1920, height: 1080 });
  assert.equal(facts.monitor.scaleFactor, 2);
  assert.deepEqual(facts.inner, { width: 1920, height: 1080 });
  host.release('sizes');

  const sizes = await host.report('sizes', 30000);
  assert.ok(sizes.windowed, 'left full screen');
  assert.deepEqual(sizes.logical, { width: 800, height: 600 });
  assert.deepEqual(sizes.physical, { width: 1002, height: 602 });
  const id = await until(() => windowId());
  const g = clientGeometry(id);
  assert.deepEqual([g.width, g.height], [1002, 602], 'what the X server shows');
  assert.equal(await app.close(), 0);
});

test('on a Wayland desktop with XWayland the launcher is an X11 client, full screen', async () => {
  const weston = await startWeston({ xwayland: true });
  try {
    const app = await launch(host, 'loaded', 'none', undefined, { env: weston.env });
    await host.report('loaded');
    // The window is on the compositor's X server, not a Wayland surface.
    const id = await until(() => {
      try {
        return weston.x11('xdotool', 'search', '--onlyvisible', '--name', '^Quillmar$').trim().split('\n')[0];
      } catch {
        return null;
      }
    });
    await until(() => /_NET_WM_STATE_FULLSCREEN/.test(weston.x11('xprop', '-id', id, '_NET_WM_STATE')));
    const size = weston.x11('xwininfo', '-id', id);
    assert.match(size, /Width: 1920/);
    assert.match(size, /Height: 1080/);
    app.proc.kill();
    await app.exited;
  } finally {
    await weston.stop();
  }
});

test('on a Wayland desktop without XWayland the game still opens full screen', async () => {
  const weston = await startWeston();
  try {
    const app = await launch(host, 'local', 'window_facts', undefined, { env: weston.env });
    const facts = await host.report('facts');
    assert.equal(facts.fullscreen, true);
    assert.deepEqual(facts.monitor.size, { width: 1920, height: 1080 });
    assert.deepEqual(facts.inner, { width: 1920, height: 1080 });
    app.proc.kill();
    await app.exited;
  } finally {
    await weston.stop();
  }
});
