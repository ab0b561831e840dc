// What a player meets at start: no display, kept logins, one launcher at a time.
'use strict';
const { test, before, after, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn } = require('node:child_process');
const { GameHost, launch, keptProfile, closeAll, windowId, x11, until, webProcesses: launchedWebProcesses } = require('./harness');

const host = new GameHost();
before(() => host.start());
after(() => host.stop());
afterEach(() => closeAll());

const quillmarWindows = () => x11('wmctrl', '-l').split('\n').filter((l) => / Quillmar$/.test(l)).length;
const activeWindow = () => Number(x11('xdotool', 'getactivewindow').trim());

test('starting without a display ends with 101 and says why', async () => {
  const app = await launch(host, 'loaded', 'none', undefined,
                           { env: { DISPLAY: null, WAYLAND_DISPLAY: null } });
  assert.equal(await app.exited, 101);
  assert.match(app.stderr(), /^error while running the application: cannot open a display/m);
});

// The engine's sandbox keeps remote content away from the player's files. Some containers
// cannot make its namespaces; the launcher then says so in one line, and the test says which
// mode it ran in.
test('web content runs in the engine\'s sandbox, or the launcher says why not', async (t) => {
  const secret = fs.mkdtempSync(path.join(os.homedir(), '.quillmar-e2e-secret-'));
  try {
    fs.writeFileSync(path.join(secret, 'save.dat'), 'the player\'s own');
    const app = await launch(host, 'loaded');
    await host.report('loaded');
    const webProcesses = () => launchedWebProcesses(app);
    await until(() => webProcesses().length > 0);
    const namespace = (pid) => fs.readlinkSync(`/proc/${pid}/ns/mnt`);
    const refused = app.stderr().match(/^quillmar: web content runs without the engine's sandbox: (.+)$/m);
    if (refused) {
      t.diagnostic(`sandbox: off (${refused[1]})`);
      assert.ok(webProcesses().every((pid) => namespace(pid) === namespace(app.proc.pid)));
    } else {
      t.diagnostic('sandbox: on');
      for (const pid of webProcesses()) {
        assert.notEqual(namespace(pid), namespace(app.proc.pid), `web process ${pid} has a file system of its own`);
        assert.equal(fs.existsSync(`/proc/${pid}/root${secret}/save.dat`), false,
                     `web process ${pid} cannot see the player's files`);
      }
    }
    assert.equal(await app.close(), 0);
  } finally {
    fs.rmSync(secret, { recursive: true, force: true });
  }
});

test('cookies, local storage, IndexedDB and the cache survive a restart, in folders for the player alone', async () => {
  const profile = keptProfile();
  try {
    host.requests.clear();
    let app = await launch(host, 'store', 'none', undefined, { profile });
    const stored = await host.report('stored');
    assert.match(stored.cookie, /session=kept-cookie/);
    assert.equal(stored.local, 'level-7');
    // The engine writes its disk cache a moment after the response: wait for the record.
    const records = () => {
      const dir = `${profile.data}/cache/com.quillmar.launcher/WebKitCache`;
      return fs.existsSync(dir) &&
        fs.readdirSync(dir, { recursive: true }).some((f) => /Records\/.+\/Resource\/./.test(f));
    };
    await until(records);
    assert.equal(await app.close(), 0);
    const profileDir = `${profile.data}/com.quillmar.launcher`;
    assert.ok(fs.existsSync(`${profileDir}/cookies.sqlite`));
    // The logins and what the game stored are the player's alone.
    const mode = (dir) => (fs.statSync(dir).mode & 0o777).toString(8);
    assert.equal(mode(profileDir), '700', 'the profile folder');
    assert.equal(mode(`${profile.data}/cache/com.quillmar.launcher`), '700', 'the cache folder');
    // A profile an earlier version left open is closed on the next start.
    fs.chmodSync(profileDir, 0o755);

    app = await launch(host, 'recall', 'none', undefined, { profile });
    const recalled = await host.report('recalled');
    assert.equal(mode(profileDir), '700', 'the profile folder after a start');
    assert.match(recalled.cookie, /session=kept-cookie/);
    assert.equal(recalled.local, 'level-7');
    assert.deepEqual(recalled.idb, { slot: 1, gold: 1234 });
    assert.equal(host.requests.get('/cached/kept.js'), 1, 'the second start took the file from its cache');
    assert.equal(await app.close(), 0);
  } finally {
    await profile.remove();
  }
});

test('a second start brings the running window to the front and ends with 0', async () => {
  const first = await launch(host, 'loaded');
  await host.report('loaded');
  const id = Number(await until(() => windowId()));
  // Another window has the focus, as when the player went elsewhere.
  const other = spawn('xmessage', ['-title', 'Elsewhere', 'another window'], { stdio: 'ignore' });
  try {
    const otherLine = await until(() => x11('wmctrl', '-l').split('\n').find((l) => / Elsewhere$/.test(l)));
    const otherId = Number(otherLine.split(/\s+/)[0]);
    x11('xdotool', 'windowactivate', '--sync', String(otherId));
    await until(() => activeWindow() === otherId);

    const second = await launch(host, 'loaded');
    assert.equal(await second.exited, 0);
    assert.match(second.stderr(), /already running; its window was brought to the front/);
    await until(() => activeWindow() === id);
    assert.equal(quillmarWindows(), 1);
  } finally {
    other.kill();
  }
  assert.equal(await first.close(), 0);
});

test('without a session bus a second start on the same profile starts no second engine', async () => {
  const profile = keptProfile();
  const noBus = { DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/quillmar-e2e-bus' };
  try {
    const first = await launch(host, 'loaded', 'none', undefined, { profile, env: noBus });
    await host.report('loaded');
    const second = await launch(host, 'loaded', 'none', undefined, { profile, env: noBus });
    assert.equal(await second.exited, 0);
    assert.match(second.stderr(), /another launcher is already running with the profile folder/);
    assert.equal(quillmarWindows(), 1);
    assert.equal(first.proc.exitCode, null, 'the first one goes on');
    assert.equal(await first.close(), 0);
  } finally {
    await profile.remove();
  }
});
