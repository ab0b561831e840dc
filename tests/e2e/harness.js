// End-to-end harness: an HTTPS server on loopback that plays the game host, and the launcher
// under test started against it. Pages report results by posting JSON to /report.
'use strict';
const https = require('node:https');
const fs = require('node:fs');
const path = require('node:path');
const os = require('node:os');
const { spawn, execFileSync } = require('node:child_process');

const root = path.resolve(__dirname, '../..');
const pages = path.join(__dirname, 'pages');
const launcherPath = process.env.QUILLMAR_E2E_LAUNCHER || path.join(root, 'build/e2e/quillmar');
const port = Number(process.env.QUILLMAR_E2E_PORT || 47444);
// The helper programs tests/e2e/run builds beside the launcher (tests/e2e/tools/).
const toolPath = (name) => path.join(path.dirname(launcherPath), name);
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript' };

class GameHost {
  constructor() {
    this.scenario = 'none';
    this.localScenario = 'none';
    this.reports = [];
    this.waiters = [];
    this.released = new Set();
    // Served as /values.json: data a test hands to its pages.
    this.values = {};
  }

  // Lets a page that waits on /go/<name> go on (see pages/e2e.js `proceed`).
  release(name) {
    this.released.add(name);
  }

  start() {
    const options = {
      cert: fs.readFileSync(process.env.QUILLMAR_E2E_CERT),
      key: fs.readFileSync(process.env.QUILLMAR_E2E_KEY),
    };
    this.server = https.createServer(options, (req, res) => this.handle(req, res));
    return new Promise((resolve) => this.server.listen(port, '127.0.0.1', resolve));
  }

  stop() {
    return new Promise((resolve) => this.server.close(resolve));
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
    if (url.pathname.startsWith('/go/')) {
      res.writeHead(this.released.has(url.pathname.slice(4)) ? 200 : 404, cors);
      res.end();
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
    res.writeHead(200, { ...cors, 'Content-Type': types[path.extname(full)] || 'text/plain' });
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

// Closes every launcher still running (after a test, whatever its outcome).
async function closeAll() {
  for (const app of running) await app.close();
}

// Starts the launcher (a fresh profile folder each time) showing `scenario` on the game page and,
// if the page goes to the local front end, `localScenario` there.
// `command` replaces the launcher (the benchmarks' bare baseline); `options.env` adds to or
// overrides its environment (e.g. a desktop home of the test's own).
async function launch(host, scenario, localScenario = 'none', command = [launcherPath], options = {}) {
  host.scenario = scenario;
  host.localScenario = localScenario;
  host.reports = [];
  host.released = new Set();
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmar-e2e-'));
  const proc = spawn(command[0], command.slice(1), {
    env: { ...process.env, XDG_DATA_HOME: data, XDG_CACHE_HOME: path.join(data, 'cache'),
           ...options.env },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let stderr = '';
  proc.stderr.on('data', (c) => { stderr += c; });
  const exited = new Promise((resolve) => proc.on('exit', (code, signal) => {
    fs.rmSync(data, { recursive: true, force: true });
    resolve(code === null ? signal : code);
  }));
  const launched = { proc, exited, data, command, stderr: () => stderr };
  running.add(launched);
  exited.then(() => running.delete(launched));
  launched.close = async () => {
    if (proc.exitCode === null) {
      try { x11('wmctrl', '-c', 'Quillmar'); } catch { /* already gone */ }
    }
    const code = await Promise.race([exited, sleep(10000).then(() => 'timeout')]);
    if (code === 'timeout') proc.kill('SIGKILL');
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

module.exports = { GameHost, launch, launcherPath, toolPath, closeAll, windowId, clientGeometry, x11, sleep, until, port };
