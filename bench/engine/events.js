// Event benchmarks in the real engine, each measured in one run:
// - delivery: events delivered through the core against the same delivery script run as bare
//   evaluations (bench_emit against bench_evaluate), milliseconds per event until the page's
//   listener has them all;
// - window moves: the window moved hundreds of times per second while the page animates: move
//   events delivered per second and the page's frame times meanwhile.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { GameHost, launch, windowId, clientGeometry, x11, until } = require('../../tests/e2e/harness');

const runs = Number(process.env.QUILLMAR_BENCH_RUNS || 5);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function delivery(host) {
  const app = await launch(host, 'local_bench', 'bench_events');
  const value = await host.report('events', 180000);
  await app.close();
  return value;
}

async function moves(host, count) {
  const app = await launch(host, 'local_bench', 'bench_moves');
  await host.report('windowed', 60000);
  const id = String(Number(await until(() => windowId())));
  await until(() => clientGeometry(id).width === 1280);
  host.release('start');
  // One xdotool run, so that the moves follow each other as fast as the window manager takes
  // them; a short pause between moves keeps them within a few hundred per second, as a fast
  // drag by hand or a window being dragged across the screen produces.
  const args = [];
  for (let i = 0; i < count; i++) {
    args.push('windowmove', id, String(100 + (i % 200) * 2), String(80 + (i % 100)), 'sleep', '0.002');
  }
  const start = process.hrtime.bigint();
  x11('xdotool', ...args);
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  host.release('stop');
  const value = await host.report('moves', 60000);
  await app.close();
  return { issuedPerSecond: count / seconds, ...value };
}

(async () => {
  const host = new GameHost();
  await host.start();
  const rows = { emit: [], bare: [], ratio: [], issued: [], delivered: [], frameMedian: [], frameP95: [], frameMax: [] };
  for (let i = 0; i < runs; i++) {
    const d = await delivery(host);
    rows.emit.push(d.emit);
    rows.bare.push(d.bare);
    rows.ratio.push(d.emit / d.bare);
    const m = await moves(host, 1500);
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
  console.log(`window moves: ${m.issued.toFixed(0)} moves/s issued, ${m.delivered.toFixed(0)} move events/s delivered to the page`);
  console.log(`frame time while moving: median ${m.frameMedian.toFixed(1)} ms, p95 ${m.frameP95.toFixed(1)} ms, max ${m.frameMax.toFixed(1)} ms`);
  fs.writeFileSync(path.join(__dirname, '../../build/engine-events.json'), JSON.stringify({ rows, medians: m }, null, 2));
})().catch((e) => { console.error(e); process.exit(1); });
