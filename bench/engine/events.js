// Event benchmarks in the real engine, each measured in one run:
// - delivery: events delivered through the core against the same delivery script run as bare
//   evaluations (bench_emit against bench_evaluate), milliseconds per event until the page's
//   listener has them all;
// - window moves: the window moved a few hundred times per second for a few seconds while the
//   page animates: move events delivered per second and the page's frame times meanwhile.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { spawn } = require('node:child_process');
const { GameHost, launch, windowId, clientGeometry, until } = require('../../tests/e2e/harness');

const runs = Number(process.env.QUILLMAR_BENCH_RUNS || 5);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function delivery(host) {
  const app = await launch(host, 'local_bench', 'bench_events');
  const value = await host.report('events', 180000);
  await app.close();
  return value;
}

async function moves(host, rate, seconds) {
  const app = await launch(host, 'local_bench', 'bench_moves');
  await host.report('windowed', 60000);
  const id = String(Number(await until(() => windowId())));
  await until(() => clientGeometry(id).width === 1280);
  host.release('start');
  await host.report('measuring', 60000);
  // A drag by hand, paced: every 10 ms a few steps, for `seconds` (each xdotool run is its own
  // process, run asynchronously: this process also serves the page, which must not wait).
  const perTick = Math.max(1, Math.round(rate / 100));
  let step = 0;
  const started = process.hrtime.bigint();
  const runs = [];
  await new Promise((resolve) => {
    const timer = setInterval(() => {
      if (Number(process.hrtime.bigint() - started) / 1e9 >= seconds) {
        clearInterval(timer);
        resolve();
        return;
      }
      const args = [];
      for (let i = 0; i < perTick; i++, step++) {
        args.push('windowmove', id, String(100 + (step % 300) * 2), String(80 + (step % 150)));
      }
      runs.push(new Promise((done) => spawn('xdotool', args, { stdio: 'ignore' }).on('exit', done)));
    }, 10);
  });
  await Promise.all(runs);
  const elapsed = Number(process.hrtime.bigint() - started) / 1e9;
  host.release('stop');
  const value = await host.report('moves', 60000);
  await app.close();
  return { issuedPerSecond: step / elapsed, ...value };
}

(async () => {
  const host = new GameHost();
  await host.start();
  const rows = { emit: [], bare: [], ratio: [], guarded: [], guardedRatio: [], issued: [], delivered: [], frameMedian: [], frameP95: [], frameMax: [] };
  for (let i = 0; i < runs; i++) {
    const d = await delivery(host);
    rows.emit.push(d.emit);
    rows.bare.push(d.bare);
    rows.ratio.push(d.emit / d.bare);
    rows.guarded.push(d.guarded);
    rows.guardedRatio.push(d.emit / d.guarded);
    const m = await moves(host, 300, 4);
    rows.issued.push(m.issuedPerSecond);
    rows.delivered.push(m.moves / m.seconds);
    rows.frameMedian.push(m.frameMedian);
    rows.frameP95.push(m.frameP95);
    rows.frameMax.push(m.frameMax);
  }
  await host.stop();
  const m = Object.fromEntries(Object.entries(rows).map(([k, v]) => [k, median(v)]));
  console.log(`medians of ${runs} runs`);
  console.log(`one event delivered through the core  ${(m.emit * 1000).toFixed(1)} µs  bare evaluation ${(m.bare * 1000).toFixed(1)} µs  ratio ${m.ratio.toFixed(3)} (per-run ratios ${rows.ratio.map((r) => r.toFixed(3)).join(', ')})`);
  console.log(`  against a bare evaluation of the script behind its document test  ${(m.guarded * 1000).toFixed(1)} µs  ratio ${m.guardedRatio.toFixed(3)} (per-run ratios ${rows.guardedRatio.map((r) => r.toFixed(3)).join(', ')})`);
  console.log(`window moves: ${m.issued.toFixed(0)} moves/s issued, ${m.delivered.toFixed(0)} move events/s delivered to the page`);
  console.log(`frame time while moving: median ${m.frameMedian.toFixed(1)} ms, p95 ${m.frameP95.toFixed(1)} ms, max ${m.frameMax.toFixed(1)} ms`);
  fs.writeFileSync(path.join(__dirname, '../../build/engine-events.json'), JSON.stringify({ rows, medians: m }, null, 2));
})().catch((e) => { console.error(e); process.exit(1); });
