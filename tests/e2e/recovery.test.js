// No dead screens: the launcher's error page when the game cannot be shown, and a page that
// comes back by itself after its web process was killed.
'use strict';
const { test, before, after, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const { GameHost, launch, closeAll, windowId, x11, sleep, until, screenshot, pixel, webProcesses } = require('./harness');

const host = new GameHost();
before(() => host.start());
after(() => host.stop());
afterEach(() => closeAll());

// The error page has the front end's background; the engine's own pages are white.
const errorPageShown = () => pixel(20, 20) === '244,245,250';
const count = (text, re) => (text.match(re) || []).length;

test('the game host down: the error page, then the game by itself once the host is back', async () => {
  await host.stop();
  let app;
  try {
    app = await launch(host, 'loaded');
    await until(() => /could not be loaded \(.*\); showing the error page/.test(app.stderr()), 20000);
    await until(errorPageShown, 15000);
    screenshot('error-page-host-down');
  } finally {
    await host.start();
  }
  // The next automatic attempt finds the host.
  await host.report('loaded', 40000);
  assert.equal(await app.close(), 0);
});

test('a bad certificate: the error page, with no way to proceed', async () => {
  await host.stop();
  await host.start({ cert: process.env.QUILLMAR_E2E_UNTRUSTED_CERT,
                     key: process.env.QUILLMAR_E2E_UNTRUSTED_KEY });
  try {
    host.requests.clear();
    const app = await launch(host, 'loaded');
    await until(() => /not signed by a trusted authority\); showing the error page/.test(app.stderr()), 20000);
    await until(errorPageShown, 15000);
    screenshot('error-page-bad-certificate');

    // The player presses Retry (it has the focus): the certificate is refused again.
    const id = Number(await until(() => windowId()));
    const failures = count(app.stderr(), /could not be loaded/g);
    // A key pressed while the page reloads for an automatic attempt is lost, and on a busy
    // machine the window may not have the focus yet: activate it and press again.
    const asked = () => /trying .* again, as the player asked/.test(app.stderr());
    await until(async () => {
      x11('xdotool', 'windowactivate', '--sync', String(id));
      x11('xdotool', 'key', 'Return');
      return until(asked, 2000).catch(() => false);
    }, 30000);
    await until(() => count(app.stderr(), /could not be loaded/g) > failures, 20000);
    await until(errorPageShown, 15000);
    assert.equal(host.requests.size, 0, 'no request ever reached the host');
    assert.equal(host.reports.length, 0, 'the game never loaded');

    // Quit is the other button.
    await until(async () => {
      x11('xdotool', 'key', 'Tab', 'Return');
      return Promise.race([app.ended, sleep(2000).then(() => false)]).then((code) => code !== false);
    }, 20000);
    assert.equal(await app.ended, 0);
  } finally {
    await host.stop();
    await host.start();
  }
});

test('a web process killed with SIGKILL: the game page is back by itself', async () => {
  const app = await launch(host, 'loaded');
  await host.report('loaded');
  const pids = webProcesses(app);
  assert.ok(pids.length > 0, 'the launcher has a web content process');
  host.reports = [];
  for (const pid of pids) process.kill(Number(pid), 'SIGKILL');
  await until(() => /crashed; loading the page again/.test(app.stderr()));
  await host.report('loaded', 10000);
  assert.equal(await app.close(), 0);
});

test('the error page holds no bridge: its Retry is all that reaches the launcher', async () => {
  host.requests.clear();
  const app = await launch(host, 'to_error_page');
  await host.report('leaving');
  host.scenario = 'loaded';
  await until(errorPageShown, 15000);
  // Start-up scripts would have loaded the test's helpers here (as on the front end's pages).
  const id = Number(await until(() => windowId()));
  x11('xdotool', 'windowactivate', '--sync', String(id));
  x11('xdotool', 'key', 'Return');
  await until(() => /trying .* again, as the player asked/.test(app.stderr()));
  await host.report('loaded');
  assert.equal(host.requests.get('/local-scenario.js'), undefined, 'no start-up script ran there');
  assert.equal(await app.close(), 0);
});

test('a page that sent the window to a dead host: trying again goes to the game', async () => {
  const app = await launch(host, 'to_dead_host');
  await host.report('leaving');
  host.scenario = 'loaded';
  await until(() => /127\.0\.0\.1:2\/trap\.html could not be loaded/.test(app.stderr()), 20000);
  await until(errorPageShown, 15000);
  // The error page's own attempt (two seconds later) loads the game, not the dead host again.
  await host.report('loaded', 20000);
  assert.equal(count(app.stderr(), /127\.0\.0\.1:2\/trap\.html could not be loaded/g), 1);
  assert.equal(await app.close(), 0);
});
