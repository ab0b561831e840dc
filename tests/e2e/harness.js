// End-to-end harness: an HTTPS server on loopback that plays the game host, and the launcher
// under test started against it. Pages report results by posting JSON to /report.
'use strict';
const https = require('node:https');
const fs = require('node:fs');
const path = require('node:path');
const os = require('node:os');
const readline = require('node:readline');
const { spawn, execFileSync } = require('node:child_process');

const root = path.resolve(__dirname, '../..');
const pages = path.join(__dirname, 'pages');
const launcherPath = process.env.QUILLMAR_E2E_LAUNCHER || path.join(root, 'build/e2e/quillmar');
const port = Number(process.env.QUILLMAR_E2E_PORT || 47444);
// The helper programs tests/e2e/run builds beside the launcher (tests/e2e/tools/).
const toolPath = (name) => path.join(path.dirname(launcherPath), name);
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript' };

// What the host serves as a file to save: every byte value, so that a text conversion shows.
const savedBytes = Buffer.concat([Buffer.from('quillmar download\n'),
                                  Buffer.from(Array.from({ length: 256 }, (_, i) => i))]);

class GameHost {
  constructor() {
    this.scenario = 'none';
    this.localScenario = 'none';
    this.reports = [];
    this.waiters = [];
    this.released = new Set();
    this.requests = new Map();  // path -> how often it was asked for
    // Served as /values.json: data a test hands to its pages.
    this.values = {};
  }

  // Lets a page that waits on /go/<name> go on (see pages/e2e.js `proceed`).
  release(name) {
    this.released.add(name);
  }

  // Serves with the test certificate, which the launcher trusts, or with `cert` and `key` files.
  start({ cert = process.env.QUILLMAR_E2E_CERT, key = process.env.QUILLMAR_E2E_KEY } = {}) {
    const options = { cert: fs.readFileSync(cert), key: fs.readFileSync(key) };
    this.server = https.createServer(options, (req, res) => this.handle(req, res));
    return new Promise((resolve) => this.server.listen(port, '127.0.0.1', resolve));
  }

  // Stops at once, as a host that goes down: open connections are cut.
  stop() {
    const closed = new Promise((resolve) => this.server.close(resolve));
    this.server.closeAllConnections();
    return closed;
  }

  handle(req, res) {
    const url = new URL(req.url, `https://127.0.0.1:${port}`);
    const cors = { 'Access-Control-Allow-Origin': '*', 'Access-Control-Allow-Headers': '*',
                   'Cache-Control': 'no-store' };
    if (req.method === 'OPTIONS') { res.writeHead(204, cors); res.end(); return; }
    if (req.method === 'POST' && url.pathname === '/report') {
      let body = '';
      req.on('data', (c) => { body += c; });
      req.on('end', () => {
        res.writeHead(204, cors);
        res.end();
        let report;
        try { report = JSON.parse(body); } catch { report = { name: 'unparsable', value: body }; }
        this.reports.push(report);
        this.waiters = this.waiters.filter((w) => !w(report));
      });
      return;
    }
    this.requests.set(url.pathname, (this.requests.get(url.pathname) || 0) + 1);
    if (url.pathname.startsWith('/cached/')) {
      // What the engine may keep in its disk cache for an hour.
      res.writeHead(200, { ...cors, 'Cache-Control': 'max-age=3600', 'Content-Type': 'text/javascript' });
      res.end(`// ${url.pathname}\n`);
      return;
    }
    if (url.pathname.startsWith('/go/')) {
      res.writeHead(this.released.has(url.pathname.slice(4)) ? 200 : 404, cors);
      res.end();
      return;
    }
    // A file to save: /attachment/<name> as the server marks one (whatever the page asks, the
    // response says to save it), /bytes/<name> as plain data; the query is ignored.
    const saved = /^\/(attachment|bytes)\/([\w.-]+)$/.exec(url.pathname);
    if (saved) {
      const headers = { ...cors, 'Content-Type': 'application/octet-stream' };
      if (saved[1] === 'attachment') headers['Content-Disposition'] = `attachment; filename="${saved[2]}"`;
      res.writeHead(200, headers);
      res.end(savedBytes);
      return;
    }
    if (url.pathname === '/values.json') {
      res.writeHead(200, { ...cors, 'Content-Type': 'application/json' });
      res.end(JSON.stringify(this.values));
      return;
    }
    let file = url.pathname === '/QUILLMAR.html' ? 'QUILLMAR.html' : url.pathname.slice(1);
    if (url.pathname === '/scenario.js') file = `scenarios/${this.scenario}.js`;
    if (url.pathname === '/local-scenario.js') file = `local/${this.localScenario}.js`;
    const full = path.join(pages, path.normalize(file));
    if (!full.startsWith(pages + path.sep) || !fs.existsSync(full)) {
      res.writeHead(404, cors);
      res.end('not found');
      return;
    }
    const headers = { ...cors, 'Content-Type': types[path.extname(full)] || 'text/plain' };
    // A document the host serves sandboxed: scripts run, but its origin is opaque.
    if (url.searchParams.has('sandbox')) headers['Content-Security-Policy'] = 'sandbox allow-scripts';
    res.writeHead(200, headers);
    res.end(fs.readFileSync(full));
  }

  // Resolves with the first report (already received or still to come) named `name`.
  report(name, timeoutMs = 15000) {
    const seen = this.reports.find((r) => r.name === name);
    if (seen) return Promise.resolve(seen.value);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no report "${name}" within ${timeoutMs} ms; got: ` +
        JSON.stringify(this.reports.map((r) => r.name)))), timeoutMs);
      this.waiters.push((r) => {
        if (r.name !== name) return false;
        clearTimeout(timer);
        resolve(r.value);
        return true;
      });
    });
  }
}

// Runs an X11 tool and answers its standard output.
function x11(tool, ...args) {
  return execFileSync(tool, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

const running = new Set();

// Processes that still have `data` as their XDG_DATA_HOME: the engine's helper processes of a
// launch, which inherit the launcher's environment and may outlive it for a moment, still
// writing into the profile folder.
function helpersUsing(data) {
  const marker = `XDG_DATA_HOME=${data}\0`;
  const pids = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (fs.readFileSync(`/proc/${entry}/environ`, 'latin1').includes(marker)) pids.push(Number(entry));
    } catch { /* gone, or not ours */ }
  }
  return pids;
}

// The web content processes of a launch: its descendants named so, whether the engine started
// them itself or inside its sandbox (where bubblewrap stands between them and the launcher).
function webProcesses(app) {
  const descendants = (pid) => {
    let children = [];
    try {
      children = fs.readdirSync(`/proc/${pid}/task`).flatMap((task) =>
        fs.readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').split(' ').filter(Boolean).map(Number));
    } catch { /* gone */ }
    return children.flatMap((child) => [child, ...descendants(child)]);
  };
  return descendants(app.proc.pid).filter((pid) => {
    try { return fs.readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith('WebKitWebProces'); } catch { return false; }
  });
}

// Removes a launch's profile folder once no process writes into it any more. A folder that still
// cannot be removed is reported and left: cleaning up must never cost a run its results.
async function removeProfile(data) {
  const end = Date.now() + 20000;
  while (helpersUsing(data).length > 0 && Date.now() < end) await sleep(50);
  try {
    fs.rmSync(data, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  } catch (error) {
    console.error(`warning: could not remove ${data}: ${error.message}`);
  }
}

// Closes every launcher still running (after a test, whatever its outcome).
async function closeAll() {
  for (const app of running) await app.close();
}

// A profile (data and cache folders) that outlives the launchers using it; `await remove()` when
// done (it waits, like a launch's own profile, for the engine's helpers to let go of it).
function keptProfile() {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmar-e2e-kept-'));
  return { data, remove: () => removeProfile(data) };
}

// Starts the launcher (a fresh profile folder each time) showing `scenario` on the game page and,
// if the page goes to the local front end, `localScenario` there.
// `command` replaces the launcher (the benchmarks' bare baseline). `options.profile` (from
// keptProfile) keeps the profile for the next start; `options.env` adds to or overrides the
// launcher's environment (e.g. a desktop home of the test's own); a variable set to null is removed.
async function launch(host, scenario, localScenario = 'none', command = [launcherPath], options = {}) {
  host.scenario = scenario;
  host.localScenario = localScenario;
  host.reports = [];
  host.released = new Set();
  const kept = options.profile;
  const data = kept ? kept.data : fs.mkdtempSync(path.join(os.tmpdir(), 'quillmar-e2e-'));
  const env = { ...process.env, XDG_DATA_HOME: data, XDG_CACHE_HOME: path.join(data, 'cache') };
  for (const [name, value] of Object.entries(options.env || {})) {
    if (value === null) delete env[name]; else env[name] = value;
  }
  const proc = spawn(command[0], command.slice(1), { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  proc.stderr.on('data', (c) => { stderr += c; });
  // `ended`: the launcher's exit code (or signal) as soon as it has ended; `exited`: the same once
  // its profile folder is gone, which takes longer when its content process was stuck in a script
  // (that process outlives the launcher until the engine ends it). Tests of how the launcher ends
  // wait on `ended`.
  const ended = new Promise((resolve) => proc.on('exit', (code, signal) => {
    resolve(code === null ? signal : code);
  }));
  const exited = ended.then(async (code) => {
    if (!kept) await removeProfile(data);
    return code;
  });
  const launched = { proc, ended, exited, data, command, stderr: () => stderr };
  running.add(launched);
  exited.then(() => running.delete(launched));
  launched.close = async () => {
    if (proc.exitCode === null) {
      try { x11('wmctrl', '-c', 'Quillmar'); } catch { /* already gone */ }
    }
    const code = await Promise.race([ended, sleep(10000).then(() => 'timeout')]);
    if (code === 'timeout') proc.kill('SIGKILL');
    await exited;
    return code;
  };
  return launched;
}

// The X window id of the launcher's window, by its title.
function windowId() {
  const line = x11('wmctrl', '-l').split('\n').find((l) => / Quillmar$/.test(l));
  return line ? line.split(/\s+/)[0] : null;
}

// Client-area geometry of a window, as xwininfo reports it.
function clientGeometry(id) {
  const out = x11('xwininfo', '-id', id);
  const num = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(out)[1]);
  return { x: num('Absolute upper-left X'), y: num('Absolute upper-left Y'),
           width: num('Width'), height: num('Height') };
}

async function until(predicate, timeoutMs = 10000, stepMs = 100) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await predicate();
    if (value) return value;
    if (Date.now() > end) throw new Error('condition not met in time');
    await sleep(stepMs);
  }
}

// A headless Wayland compositor (weston) with one 1920x1080 output and, with `xwayland`, an X
// server for X11 clients. `env` is what a client needs to reach it; DISPLAY is null without
// XWayland, so that a client cannot fall back to the test's X server.
async function startWeston({ xwayland = false } = {}) {
  const runtime = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmar-e2e-wayland-'));
  fs.chmodSync(runtime, 0o700);
  const log = path.join(runtime, 'weston.log');
  const args = ['--backend=headless-backend.so', '--socket=wayland-e2e', '--width=1920',
                '--height=1080', '--idle-time=0', `--log=${log}`];
  if (xwayland) args.push('--xwayland');
  const proc = spawn('weston', args, { env: { ...process.env, XDG_RUNTIME_DIR: runtime }, stdio: 'ignore' });
  const exited = new Promise((resolve) => proc.on('exit', resolve));
  await until(() => fs.existsSync(path.join(runtime, 'wayland-e2e')));
  let display = null;
  if (xwayland) {
    display = await until(() => {
      const m = /xserver listening on display (:\d+)/.exec(fs.readFileSync(log, 'utf8'));
      return m && m[1];
    });
  }
  return {
    env: { XDG_RUNTIME_DIR: runtime, WAYLAND_DISPLAY: 'wayland-e2e', DISPLAY: display },
    display,
    // Runs an X11 tool on the compositor's X server.
    x11: (tool, ...toolArgs) => execFileSync(tool, toolArgs, {
      encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, DISPLAY: display },
    }),
    stop: async () => {
      proc.kill();
      await exited;
      fs.rmSync(runtime, { recursive: true, force: true });
    },
  };
}

// The lines a helper program prints: `next(accept)` resolves with the next one that `accept`
// takes (lines before it are passed over); `next.lines` holds those not taken yet.
function linesOf(child, what) {
  const lines = [];
  const waiters = [];
  readline.createInterface({ input: child.stdout }).on('line', (line) => {
    lines.push(line);
    for (const w of waiters.splice(0)) w();
  });
  const next = async (accept) => {
    const deadline = Date.now() + 15000;
    for (;;) {
      const found = lines.findIndex(accept);
      if (found !== -1) return lines.splice(0, found + 1).pop();
      if (Date.now() > deadline) throw new Error(`${what} said only ${JSON.stringify(lines)}`);
      await Promise.race([new Promise((resolve) => waiters.push(resolve)), sleep(1000)]);
    }
  };
  next.lines = lines;
  return next;
}

// Saves a picture of the whole display under build/e2e/screenshots/<name>.png; answers its path.
function screenshot(name) {
  const dir = path.join(root, 'build/e2e/screenshots');
  fs.mkdirSync(dir, { recursive: true });
  const file = path.join(dir, `${name}.png`);
  x11('import', '-window', 'root', file);
  return file;
}

// The colour of one pixel of the display, as "r,g,b".
function pixel(x, y) {
  const out = x11('import', '-window', 'root', '-crop', `1x1+${x}+${y}`, '-depth', '8', 'txt:-');
  const m = /\((\d+),(\d+),(\d+)/.exec(out.split('\n')[1] || '');
  return m ? `${m[1]},${m[2]},${m[3]}` : null;
}

module.exports = {
  GameHost, savedBytes, launch, launcherPath, toolPath, keptProfile, closeAll, windowId, clientGeometry, x11, sleep,
  until, port, screenshot, pixel, startWeston, helpersUsing, linesOf, webProcesses,
};
