// Smooth frames: an animated canvas scene's frame rate and 95th-percentile frame time in the
// launcher against the bare WebKitGTK program (the same game page, full screen, alternating in
// one run), and in the launcher's local page alone against the same scene while the page calls
// the bridge and hears an event every frame. Goals: launcher/bare frame rate >= 0.97; with the
// bridge, within 5% of the scene alone.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { GameHost, launch, port } = require('../../tests/e2e/harness');

const runs = Number(process.env.QUILLMAR_BENCH_RUNS || 5);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const bare = [process.env.QUILLMAR_BARE_WEBVIEW, `https://127.0.0.1:${port}/QUILLMAR.html?mp=1`,
              process.env.QUILLMAR_E2E_CERT, '127.0.0.1'];

async function scene(host, scenario, local, command) {
  const app = await launch(host, scenario, local, command);
  const value = await host.report('frames', 120000);
  await app.close();
  return value;
}

(async () => {
  const host = new GameHost();
  await host.start();
  const rows = { fpsLauncher: [], fpsBare: [], p95Launcher: [], p95Bare: [],
                 fpsAlone: [], fpsBridged: [], p95Alone: [], p95Bridged: [], calls: [], heard: [] };
  for (let i = 0; i < runs; i++) {
    const l = await scene(host, 'bench_frames', 'none', undefined);
    const b = await scene(host, 'bench_frames', 'none', bare);
    rows.fpsLauncher.push(l.fps); rows.p95Launcher.push(l.p95);
    rows.fpsBare.push(b.fps); rows.p95Bare.push(b.p95);
    const local = await scene(host, 'local_bench', 'bench_frames', undefined);
    rows.fpsAlone.push(local.alone.fps); rows.p95Alone.push(local.alone.p95);
    rows.fpsBridged.push(local.bridged.fps); rows.p95Bridged.push(local.bridged.p95);
    rows.calls.push(local.bridged.calls); rows.heard.push(local.bridged.heard);
  }
  await host.stop();
  const m = Object.fromEntries(Object.entries(rows).map(([k, v]) => [k, median(v)]));
  const f = (x) => x.toFixed(2).padStart(7);
  console.log(`medians of ${runs} alternating runs`);
  console.log(`scene, game page   launcher ${f(m.fpsLauncher)} fps p95 ${f(m.p95Launcher)} ms   bare ${f(m.fpsBare)} fps p95 ${f(m.p95Bare)} ms   fps ratio ${(m.fpsLauncher / m.fpsBare).toFixed(3)}`);
  console.log(`scene, local page  alone    ${f(m.fpsAlone)} fps p95 ${f(m.p95Alone)} ms   bridge every frame ${f(m.fpsBridged)} fps p95 ${f(m.p95Bridged)} ms   fps ratio ${(m.fpsBridged / m.fpsAlone).toFixed(3)} (calls ${m.calls}, events heard ${m.heard})`);
  fs.writeFileSync(path.join(__dirname, '../../build/engine-frames.json'), JSON.stringify({ rows, medians: m }, null, 2));
})().catch((e) => { console.error(e); process.exit(1); });
