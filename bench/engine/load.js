// Load, flood and soak figures of the launcher in the real engine (see bench/README.md):
// - 10,000 calls in flight from one page;
// - 100,000 channel messages of mixed sizes, inline, parked and 16 MiB;
// - a page flooding the ipc scheme for a minute with wrong-key and malformed requests while it
//   times its own well-formed calls.
// Each reports what the page saw and the UI process's memory before, at its peak (VmHWM) and
// once it has settled after the page has its answers: VmRSS, and RssAnon, the part that is not
// pages of files (the engine's libraries page in code on first use, which is no growth). The
// first two run three rounds in one process: memory must come back after each.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { GameHost, launch, sleep, helpersUsing } = require('../../tests/e2e/harness');

const status = (pid) => fs.readFileSync(`/proc/${pid}/status`, 'utf8');
const kib = (pid, field) => Number(new RegExp(`${field}:\\s+(\\d+)`).exec(status(pid))[1]);
const mib = (k) => Math.round((k / 1024) * 10) / 10;
const memory = (pid) => ({ rssMiB: mib(kib(pid, 'VmRSS')), anonMiB: mib(kib(pid, 'RssAnon')) });
// User + system CPU seconds of a process.
const cpuSeconds = (pid) => {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;
};

// VmRSS once it stops moving: two readings a second apart within 0.5 MiB (at most 30 s), the
// first 6 s after the work, once the launcher has trimmed its heap (after a quiet second, and
// again 4 s later).
async function settledRss(pid) {
  await sleep(6000);
  let last = kib(pid, 'VmRSS');
  for (let i = 0; i < 30; i++) {
    await sleep(1000);
    const now = kib(pid, 'VmRSS');
    if (Math.abs(now - last) < 512) return now;
    last = now;
  }
  return last;
}

let launched = null;  // the launch being measured

async function run(host, local, steps) {
  const app = await launch(host, 'local_bench', local);
  launched = app;
  try {
    await host.report('ready', 60000);
    await sleep(2000);  // start-up work (caches, fonts) done before the first reading
    const pid = app.proc.pid;
    await settledRss(pid);
    const before = memory(pid);
    const result = await steps(pid);
    await settledRss(pid);
    return { ...result, before, peakRssMiB: mib(kib(pid, 'VmHWM')), after: memory(pid) };
  } finally {
    await app.close();
  }
}

// Three rounds of a page's workload, with the memory once each has settled.
function rounds(host, timeoutMs) {
  return async (pid) => {
    const out = [];
    for (let round = 0; round < 3; round++) {
      host.release(`go${round}`);
      const page = await host.report(`done${round}`, timeoutMs);
      await settledRss(pid);
      out.push({ page, settled: memory(pid) });
    }
    return { rounds: out };
  };
}

// QUILLMAR_LOAD_PARTS picks some of invokes, channel, flood (default: all, in that order).
const parts = (process.env.QUILLMAR_LOAD_PARTS || 'invokes,channel,flood').split(',');

(async () => {
  const host = new GameHost();
  await host.start();
  const results = {};

  if (parts.includes('invokes')) results.invokes = await run(host, 'load_invokes', rounds(host, 300000));
  if (results.invokes) console.log('10,000 calls in flight:', JSON.stringify(results.invokes));

  if (parts.includes('channel')) results.channel = await run(host, 'load_channel', rounds(host, 600000));
  if (results.channel) console.log('100,000 channel messages:', JSON.stringify(results.channel));

  if (parts.includes('flood')) results.flood = await run(host, 'load_flood', async (pid) => {
    host.release('go');
    const idle = await host.report('idle', 120000);
    const phases = [];
    for (const inFlight of [8, 32]) {
      // CPU of every process of the launch: the UI process and the engine's helpers.
      const processes = [pid, ...helpersUsing(launched.data)];
      const cpu = () => processes.reduce((sum, p) => sum + (fs.existsSync(`/proc/${p}`) ? cpuSeconds(p) : 0), 0);
      const start = memory(pid);
      const uiStart = cpuSeconds(pid);
      const allStart = cpu();
      host.release(`flood${inFlight}`);
      const page = await host.report(`flood${inFlight}`, 300000);
      const ui = cpuSeconds(pid) - uiStart;
      const all = cpu() - allStart;
      phases.push({ page, memoryAtStart: start, memoryAtEnd: memory(pid),
                    uiCpuMsPerRequest: (ui * 1000) / page.sent,
                    allCpuMsPerRequest: (all * 1000) / page.sent });
    }
    return { idle, phases };
  });
  if (results.flood) console.log('flood:', JSON.stringify(results.flood));

  await host.stop();
  fs.writeFileSync(path.join(__dirname, '../../build/engine-load.json'), JSON.stringify(results, null, 2));
})().catch((e) => { console.error(e); process.exit(1); });
