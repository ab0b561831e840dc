// Engine benchmarks: the launcher against a bare WebKitGTK program, side by side in one run,
// reported as ratios (absolute times vary twofold between runs on these machines).
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { GameHost, launch, sleep, port } = require('../../tests/e2e/harness');

const runs = Number(process.env.QUILLMAR_BENCH_RUNS || 5);
const bare = [process.env.QUILLMAR_BARE_WEBVIEW, '', process.env.QUILLMAR_E2E_CERT, '127.0.0.1'];
const gameUrl = (query = '') => `https://127.0.0.1:${port}/QUILLMAR.html?mp=1${query}`;
const posted = [process.env.QUILLMAR_BARE_POSTED, gameUrl(), bare[2], bare[3]];
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const peakRss = (pid) => Number(/VmHWM:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);

async function measure(host, scenario, local, command, reportName) {
  const start = process.hrtime.bigint();
  const app = await launch(host, scenario, local, command);
  const value = await host.report(reportName, 120000);
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  await sleep(300);
  const rss = peakRss(app.proc.pid);
  await app.close();
  return { ms, rss, value };
}

(async () => {
  const host = new GameHost();
  await host.start();
  const rows = { startLauncher: [], startBare: [], rssLauncher: [], rssBare: [],
                 seqLauncher: [], seqBare: [], par8Launcher: [], par8Bare: [],
                 seqBareRead: [], par8BareRead: [], seqScheme: [], par8Scheme: [],
                 seqPosted: [], par8Posted: [], seqPostedReply: [], par8PostedReply: [],
                 bulkLauncher: [], bulkBare: [] };
  for (let i = 0; i < runs; i++) {
    const l = await measure(host, 'loaded', 'none', undefined, 'loaded');
    const b = await measure(host, 'loaded', 'none', [bare[0], gameUrl(), bare[2], bare[3]], 'loaded');
    rows.startLauncher.push(l.ms); rows.rssLauncher.push(l.rss);
    rows.startBare.push(b.ms); rows.rssBare.push(b.rss);
    const li = await measure(host, 'local_bench', 'bench_invoke', undefined, 'roundtrip');
    // The same calls kept on the ipc scheme, the carrier of Windows and of byte bodies.
    const ls = await measure(host, 'local_bench', 'bench_invoke_scheme', undefined, 'roundtrip');
    rows.seqScheme.push(ls.value.sequential); rows.par8Scheme.push(ls.value.inFlight8);
    const bi = await measure(host, 'bench_echo', 'none', [bare[0], gameUrl(), bare[2], bare[3]], 'roundtrip');
    rows.seqLauncher.push(li.value.sequential); rows.par8Launcher.push(li.value.inFlight8);
    rows.seqBare.push(bi.value.sequential); rows.par8Bare.push(bi.value.inFlight8);
    process.env.QUILLMAR_BARE_READ_REQUEST = '1';
    const br = await measure(host, 'bench_echo', 'none', [bare[0], gameUrl(), bare[2], bare[3]], 'roundtrip');
    delete process.env.QUILLMAR_BARE_READ_REQUEST;
    rows.seqBareRead.push(br.value.sequential); rows.par8BareRead.push(br.value.inFlight8);
    // The comparator: a posted message answered by a script evaluation, and the engine's own
    // answer to a posted message.
    const pm = await measure(host, 'bench_posted', 'none', posted, 'roundtrip');
    rows.seqPosted.push(pm.value.sequential); rows.par8Posted.push(pm.value.inFlight8);
    const pr = await measure(host, 'bench_posted_reply', 'none', posted, 'roundtrip');
    rows.seqPostedReply.push(pr.value.sequential); rows.par8PostedReply.push(pr.value.inFlight8);
    const lb = await measure(host, 'local_bench', 'bench_stream', undefined, 'bulk');
    const bb = await measure(host, 'bench_bulk', 'none', [bare[0], gameUrl(), bare[2], bare[3]], 'bulk');
    if (typeof lb.value !== 'number' || typeof bb.value !== 'number') throw new Error(`bulk: ${lb.value} / ${bb.value}`);
    rows.bulkLauncher.push(lb.value); rows.bulkBare.push(bb.value);
  }
  await host.stop();
  const m = Object.fromEntries(Object.entries(rows).map(([k, v]) => [k, median(v)]));
  const line = (what, a, b, unit) =>
    console.log(`${what.padEnd(34)} launcher ${a.toFixed(3).padStart(9)} ${unit}  bare ${b.toFixed(3).padStart(9)} ${unit}  ratio ${(a / b).toFixed(3)}`);
  console.log(`medians of ${runs} alternating runs`);
  line('start to first page load', m.startLauncher, m.startBare, 'ms');
  line('UI-process peak RSS', m.rssLauncher / 1024, m.rssBare / 1024, 'MiB');
  // The ipc scheme's own overhead: invoke kept on the scheme against the bare scheme echo.
  line('ipc scheme round trip, sequential', m.seqScheme, m.seqBare, 'ms');
  line('ipc scheme round trip, 8 in flight', m.par8Scheme, m.par8Bare, 'ms');
  line('  against an echo reading the request', m.seqScheme, m.seqBareRead, 'ms');
  line('  8 in flight, same', m.par8Scheme, m.par8BareRead, 'ms');
  const against = (what, a, b) =>
    console.log(`${what.padEnd(46)} ${a.toFixed(3).padStart(9)} ms / ${b.toFixed(3).padStart(9)} ms  ratio ${(a / b).toFixed(3)}`);
  against('invoke / posted-message echo, sequential', m.seqLauncher, m.seqPosted);
  against('invoke / posted-message echo, 8 in flight', m.par8Launcher, m.par8Posted);
  against('posted message with reply / echo, sequential', m.seqPostedReply, m.seqPosted);
  against('posted message with reply / echo, 8 in flight', m.par8PostedReply, m.par8Posted);
  against('bare scheme echo / posted-message echo, sequential', m.seqBare, m.seqPosted);
  against('bare scheme echo / posted-message echo, 8 in flight', m.par8Bare, m.par8Posted);
  const mibps = (ms) => 16 / (ms / 1000);
  console.log(`16 MiB channel message to the page  launcher ${mibps(m.bulkLauncher).toFixed(0)} MiB/s  bare ${mibps(m.bulkBare).toFixed(0)} MiB/s  throughput ratio ${(m.bulkBare / m.bulkLauncher).toFixed(3)}`);
  fs.writeFileSync(path.join(__dirname, '../../build/engine-bench.json'), JSON.stringify({ rows, medians: m }, null, 2));
})().catch((e) => { console.error(e); process.exit(1); });
