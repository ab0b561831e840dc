// UI-process instructions per call under callgrind: the launcher's `greet` (posted with a reply,
// and kept on the ipc scheme) against the bare echo scheme, the posted-message echo and the
// engine's own answer to a posted message. Counting is on only while the page makes its calls (see e2e.countedCalls).
// QUILLMAR_CALLGRIND_KEEP=<folder> keeps each run's profile there (read it with
// callgrind_annotate), to see where the instructions go.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { GameHost, launch, port } = require('../../tests/e2e/harness');

const calls = 500;
const gameUrl = `https://127.0.0.1:${port}/QUILLMAR.html?mp=1`;
const launcher = process.env.QUILLMAR_E2E_LAUNCHER;
const bare = [process.env.QUILLMAR_BARE_WEBVIEW, gameUrl, process.env.QUILLMAR_E2E_CERT, '127.0.0.1'];
const posted = [process.env.QUILLMAR_BARE_POSTED, ...bare.slice(1)];

// Runs `command` under callgrind and answers the instructions counted per call.
async function instructionsPerCall(host, scenario, local, command, name) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmar-callgrind-'));
  const out = path.join(dir, 'callgrind.out');
  const app = await launch(host, scenario, local,
    ['valgrind', '--tool=callgrind', '--instr-atstart=no', `--callgrind-out-file=${out}`, ...command]);
  const pid = String(app.proc.pid);
  await host.report('warm', 600000);
  execFileSync('callgrind_control', ['-i', 'on', pid], { stdio: 'ignore' });
  host.release('count');
  await host.report('counted', 600000);
  execFileSync('callgrind_control', ['-i', 'off', pid], { stdio: 'ignore' });
  execFileSync('callgrind_control', ['-d', pid], { stdio: 'ignore' });
  const dump = fs.readdirSync(dir).map((f) => path.join(dir, f)).find((f) => f !== out);
  const total = Number(/^totals:\s+(\d+)/m.exec(fs.readFileSync(dump, 'utf8'))[1]);
  const keep = process.env.QUILLMAR_CALLGRIND_KEEP;
  if (keep) {
    fs.mkdirSync(keep, { recursive: true });
    let n = 0;
    while (fs.existsSync(path.join(keep, `${name}-${n}.out`))) n++;
    fs.copyFileSync(dump, path.join(keep, `${name}-${n}.out`));
  }
  app.proc.kill('SIGKILL');
  await app.exited;
  fs.rmSync(dir, { recursive: true, force: true });
  return total / calls;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const repeats = Number(process.env.QUILLMAR_BENCH_RUNS || 3);

(async () => {
  const host = new GameHost();
  await host.start();
  // Main-loop activity that depends on timing (timers, redraws) varies a few per cent between
  // runs: each figure is the median of `repeats`.
  const rows = { launcher: [], scheme: [], bare: [], reading: [], posted: [], reply: [] };
  for (let i = 0; i < repeats; i++) {
    rows.launcher.push(await instructionsPerCall(host, 'local_bench', 'count_invoke', [launcher], 'launcher'));
    rows.scheme.push(await instructionsPerCall(host, 'local_bench', 'count_invoke_scheme', [launcher], 'scheme'));
    delete process.env.QUILLMAR_BARE_READ_REQUEST;
    rows.bare.push(await instructionsPerCall(host, 'count_echo', 'none', bare, 'bare'));
    process.env.QUILLMAR_BARE_READ_REQUEST = '1';
    rows.reading.push(await instructionsPerCall(host, 'count_echo', 'none', bare, 'reading'));
    delete process.env.QUILLMAR_BARE_READ_REQUEST;
    rows.posted.push(await instructionsPerCall(host, 'count_posted', 'none', posted, 'posted'));
    rows.reply.push(await instructionsPerCall(host, 'count_posted_reply', 'none', posted, 'reply'));
  }
  await host.stop();
  const m = Object.fromEntries(Object.entries(rows).map(([k, v]) => [k, median(v)]));
  const line = (what, a, b) => console.log(`${what.padEnd(50)} launcher ${Math.round(a)}  bare ${Math.round(b)}  ratio ${(a / b).toFixed(3)}`);
  console.log(`UI-process instructions per call, medians of ${repeats} runs of ${calls} calls`);
  line('ipc scheme, against the bare echo', m.scheme, m.bare);
  line('ipc scheme, against a bare echo reading the request', m.scheme, m.reading);
  line('invoke, against the posted-message echo', m.launcher, m.posted);
  line('invoke, against a posted message with reply', m.launcher, m.reply);
  fs.writeFileSync(path.join(__dirname, '../../build/engine-instructions.json'), JSON.stringify({ rows, medians: m }, null, 2));
})().catch((e) => { console.error(e); process.exit(1); });
