// The real launcher in WebKitGTK under Xvfb + openbox, against a local HTTPS game host.
'use strict';
const { test, before, after, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { GameHost, launch, closeAll, windowId, clientGeometry, x11, sleep, until } = require('./harness');

const host = new GameHost();
before(() => host.start());
after(() => host.stop());
// A failed test leaves no launcher behind to confuse the next one.
afterEach(() => closeAll());

const refused = (cmd) => ({ state: 'rejected', value: `Command ${cmd} not allowed by ACL` });

test('opens one full-screen window titled Quillmar and exits 0 when it is closed', async () => {
  const app = await launch(host, 'close');
  await host.report('ready');
  const id = windowId();
  assert.ok(id, 'a window titled Quillmar');
  assert.equal(x11('wmctrl', '-l').split('\n').filter((l) => / Quillmar$/.test(l)).length, 1);
  assert.match(x11('xprop', '-id', id, '_NET_WM_STATE'), /_NET_WM_STATE_FULLSCREEN/);
  // The document title changed; the window title did not.
  assert.match(x11('xprop', '-id', id, '_NET_WM_NAME'), /"Quillmar"/);
  assert.ok(fs.existsSync(`${app.data}/com.quillmar.launcher`), 'the profile folder exists');
  assert.equal(await app.close(), 0);
});

test('a page closing itself empties the window but the process goes on', async () => {
  const app = await launch(host, 'close');
  await host.report('ready');
  host.release('close');
  await sleep(1500);
  assert.equal(app.proc.exitCode, null, 'still running');
  assert.ok(windowId(), 'the window stays');
  assert.equal(await app.close(), 0);
});

test('the game page may use its window calls and nothing else', async () => {
  const app = await launch(host, 'bridge');
  const r = await host.report('bridge');
  assert.deepEqual(r.granted, { state: 'fulfilled', value: null });
  assert.deepEqual(r.greet, refused('greet'));
  assert.deepEqual(r.minimize, refused('plugin:window|minimize'));
  assert.deepEqual(r.title, refused('plugin:window|title'));
  assert.equal(r.postedCalls, 4, 'JSON calls are posted with a reply');
  assert.ok(r.forged.rejected, `a call with a wrong invoke key gets no answer: ${JSON.stringify(r.forged)}`);
  // Reading the answer at all shows that it allowed the page's origin.
  assert.deepEqual(r.raw, { status: 500, text: 'missing Shell-Invoke-Key header' });
  assert.notEqual(r.wrongKey.state, 'fulfilled', 'a wrong invoke key gets no answer');
  assert.equal(r.assign, 'TypeError');
  assert.deepEqual(r.isShell, { value: true, writable: false, enumerable: false, configurable: false });
  assert.equal(r.internalsEnumerable, false);
  assert.equal(r.windowOpen, true);
  assert.equal(x11('wmctrl', '-l').split('\n').filter((l) => l.trim()).length, 1, 'window.open opened nothing');
  assert.equal(await app.close(), 0);
});

test('calls still answer when the custom scheme fails', async () => {
  const app = await launch(host, 'fallback');
  const r = await host.report('fallback');
  assert.deepEqual(r.granted, { state: 'fulfilled', value: null });
  assert.deepEqual(r.refused, refused('greet'));
  assert.deepEqual(r.again, { state: 'fulfilled', value: null });
  assert.equal(r.ipcAttempts, 1, 'the page stops trying the scheme after the first failure');
  assert.equal(await app.close(), 0);
});

test('a sandboxed document from the game host is the game on neither carrier', async () => {
  const app = await launch(host, 'sandboxed');
  await host.report('leaving');
  const r = await host.report('sandboxed');
  assert.equal(r.origin, 'null');
  // Posted with a reply and over the scheme alike: refused, with the same text.
  assert.equal(r.postedCalls, 1);
  assert.deepEqual(r.reply, { state: 'rejected', value: 'Origin header is not a valid URL' });
  assert.deepEqual(r.scheme, r.reply);
  assert.notEqual(r.posted.state, 'fulfilled', JSON.stringify(r.posted));
  const id = windowId();
  assert.match(x11('xprop', '-id', id, '_NET_WM_STATE'), /_NET_WM_STATE_FULLSCREEN/, 'still full screen');
  assert.equal(await app.close(), 0);
});

test('a child frame cannot post a call as the page that holds it', async () => {
  const app = await launch(host, 'child_frame');
  const r = await host.report('child_frame');
  assert.deepEqual(r.first, refused('greet'), 'the page itself is heard');
  assert.equal(r.keyLearned, true);
  assert.notEqual(r.frame.handler, 'posted', 'no message handler in a child frame');
  assert.equal(r.frame.event, 'SecurityError', 'no way into the page from another origin');
  assert.equal(r.frame.callHandler, 'rejected', "a call without the page's token is dropped");
  assert.equal(r.frame.tokenRequest, 'SecurityError');
  assert.deepEqual(r.after, refused('greet'));
  assert.equal(r.answered, null, "the frame's call was not taken for the page's");
  assert.equal(await app.close(), 0);
});

test('the local front end greets, serves its files and reads window facts', async () => {
  const app = await launch(host, 'local', 'front_end');
  const r = await host.report('local');
  assert.equal(r.href, 'shell://localhost/');
  const a = r.assets;
  const page = { status: 200, type: 'text/html', body: 'index.html' };
  const script = { status: 200, type: 'text/javascript', body: 'main.js' };
  assert.deepEqual(a['/'], page);
  assert.deepEqual(a['/index.html?x=1#top'], page);
  assert.deepEqual(a['/main.js/'], script);
  assert.deepEqual(a['/about'], page);
  assert.deepEqual(a['/missing.js'], { ...page, type: 'text/javascript' });
  assert.deepEqual(a['/%2Fmain.js'], script);
  assert.equal(a['/assets/shell-logo.svg'].type, 'image/svg+xml');

  const f = r.windowFacts;
  assert.equal(f.greet.value, "Hello, probe! You've been greeted from C++!");
  assert.deepEqual(f.Greet, { state: 'rejected', value: 'Command Greet not found' });
  assert.deepEqual(f.windows, { state: 'fulfilled', value: ['main'] });
  assert.deepEqual(f.rgba, { type: 'Uint8Array', bytes: [1, 2, 3, 4] });
  assert.ok(f.postedCalls >= 7, `${f.postedCalls} calls posted with a reply`);
  // Xvfb offers GDK one monitor only (its Xinerama heads all sit at 0,0); the order and choice
  // among several monitors are covered on the in-memory platform.
  const monitors = f.monitors.value;
  assert.equal(monitors.length, 1, JSON.stringify(monitors));
  assert.deepEqual(Object.keys(monitors[0]), ['name', 'size', 'position', 'workArea', 'scaleFactor']);
  assert.deepEqual(monitors[0].size, { width: 1920, height: 1080 });
  assert.deepEqual(monitors[0].position, { x: 0, y: 0 });
  assert.equal(monitors[0].scaleFactor, 1);
  assert.deepEqual(f.current.value, monitors[0]);

  // A person types a name and presses Greet (Enter submits the form).
  const id = windowId();
  x11('xdotool', 'windowactivate', '--sync', String(Number(id)));
  x11('xdotool', 'type', '--delay', '20', 'World');
  x11('xdotool', 'key', 'Return');
  assert.equal(await host.report('greeting'), "Hello, World! You've been greeted from C++!");
  assert.equal(await app.close(), 0);
});

test('the game page leaves full screen, resizes, centres, returns and closes', async () => {
  const app = await launch(host, 'window_ops');
  const ok = { state: 'fulfilled', value: null };
  const id = await until(() => windowId());

  assert.deepEqual(await host.report('windowed'), ok);
  await until(() => clientGeometry(id).width === 1280);
  let g = clientGeometry(id);
  assert.deepEqual([g.width, g.height], [1280, 720]);
  host.release('windowed');

  assert.deepEqual(await host.report('sized'), ok);
  await until(() => clientGeometry(id).width === 1000);
  g = clientGeometry(id);
  assert.deepEqual([g.width, g.height], [1000, 600]);
  host.release('sized');

  assert.deepEqual(await host.report('centred'), ok);
  // The frame is centred on the first monitor's work area (openbox reserves none here).
  const frame = () => {
    const [left, right, top, bottom] = x11('xprop', '-id', id, '_NET_FRAME_EXTENTS')
      .split('=')[1].split(',').map(Number);
    const c = clientGeometry(id);
    return { x: c.x - left, y: c.y - top, width: c.width + left + right, height: c.height + top + bottom };
  };
  await until(() => Math.abs(frame().x - Math.trunc((1920 - frame().width) / 2)) <= 1);
  const f = frame();
  assert.ok(Math.abs(f.y - Math.trunc((1080 - f.height) / 2)) <= 1, JSON.stringify(f));
  const placed = clientGeometry(id);
  host.release('centred');

  assert.deepEqual(await host.report('fullscreen'), ok);
  await until(() => /_NET_WM_STATE_FULLSCREEN/.test(x11('xprop', '-id', id, '_NET_WM_STATE')));
  host.release('fullscreen');

  assert.deepEqual(await host.report('restored'), ok);
  await until(() => !/_NET_WM_STATE_FULLSCREEN/.test(x11('xprop', '-id', id, '_NET_WM_STATE')));
  await until(() => clientGeometry(id).width === placed.width);
  assert.deepEqual(clientGeometry(id), placed);
  host.release('restored');

  assert.deepEqual(await host.report('title'), refused('plugin:window|title'));
  host.release('title');

  await host.report('close').catch(() => {});
  assert.equal(await Promise.race([app.ended, sleep(10000).then(() => 'timeout')]), 0);
});
