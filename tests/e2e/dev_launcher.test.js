// quillmar-dev, the development launcher: pointed at the test game host with its certificate on
// the command line, it grants that page the game's commands and nothing else, as the shipped
// launcher grants its game host; without the certificate the page is not shown; a bad command
// line ends it with 101 and a message.
'use strict';
const { test, before, after, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { GameHost, launch, launcherPath, closeAll, port, until, windowId } = require('./harness');

// Built beside the launcher under test (tests/e2e/run), or given.
const devLauncher = process.env.QUILLMAR_E2E_DEV_LAUNCHER ||
  path.join(path.dirname(launcherPath), 'quillmar-dev');
const cert = process.env.QUILLMAR_E2E_CERT;
const refused = (cmd) => ({ state: 'rejected', value: `Command ${cmd} not allowed by ACL` });

const host = new GameHost();
before(() => host.start());
after(() => host.stop());
afterEach(() => closeAll());

test('quillmar-dev grants the page at its --url the game\'s commands, trusting --cert', async () => {
  const url = `https://127.0.0.1:${port}/QUILLMAR.html?mp=1`;
  const app = await launch(host, 'bridge', 'none', [devLauncher, '--url', url, '--cert', cert]);
  const r = await host.report('bridge');
  assert.deepEqual(r.granted, { state: 'fulfilled', value: null });
  assert.deepEqual(r.greet, refused('greet'));
  assert.deepEqual(r.minimize, refused('plugin:window|minimize'));
  assert.deepEqual(r.title, refused('plugin:window|title'));
  assert.equal(r.windowOpen, true, 'window.open opens nothing, as in the shipped launcher');
  assert.equal(await app.close(), 0);
});

test('quillmar-dev without --cert does not show a page whose certificate it does not trust', async () => {
  const url = `https://127.0.0.1:${port}/QUILLMAR.html?mp=1`;
  const app = await launch(host, 'bridge', 'none', [devLauncher, '--url', url]);
  // The window shows the launcher's error page instead; the game page never reports.
  await until(() => /not signed by a trusted authority\); showing the error page/.test(app.stderr()), 20000);
  assert.ok(windowId(), 'the window is there, showing the error page');
  assert.deepEqual(host.reports, [], 'the game page did not run');
  assert.equal(await app.close(), 0);
});

test('quillmar-dev refuses a bad command line with status 101 and says why', () => {
  const cases = [
    [[], '--url <address> is required'],
    [['--url', 'http://127.0.0.1:8080/'], 'is not an https address'],
    [['--url', 'not a url'], 'is not a URL'],
    [['--url', `https://127.0.0.1:${port}/`, '--cert', '/nonexistent/cert.pem'], 'cannot read the certificate'],
  ];
  for (const [args, message] of cases) {
    const run = spawnSync(devLauncher, args, { encoding: 'utf8', timeout: 10000 });
    assert.equal(run.status, 101, args.join(' '));
    assert.match(run.stderr, new RegExp(`^quillmar-dev: .*${message.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}`), args.join(' '));
    assert.match(run.stderr, /usage: quillmar-dev --url/);
  }
});
