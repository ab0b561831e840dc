// What the core adds to delivering an event: `bench_emit` delivers `count` events through the
// core, `bench_evaluate` runs the same delivery script as bare evaluations, also behind the
// document test the core puts around it (`guarded`). Milliseconds per event, until the page's
// listener has received all of them; alternating, medians.
(async () => {
  const { event, core } = window.__SHELL__;
  const count = 2000;
  let received = 0;
  let finished = null;
  await event.listen('bench:tick', () => {
    received += 1;
    if (received === count) finished();
  });
  const perEvent = async (cmd, guarded = false) => {
    received = 0;
    const all = new Promise((resolve) => { finished = resolve; });
    const start = performance.now();
    await core.invoke(cmd, { event: 'bench:tick', count, payload: { x: 640, y: 360 }, guarded });
    await all;
    return (performance.now() - start) / count;
  };
  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  await perEvent('bench_emit');
  await perEvent('bench_evaluate');
  await perEvent('bench_evaluate', true);
  const emit = [];
  const bare = [];
  const guarded = [];
  for (let i = 0; i < 9; i++) {
    emit.push(await perEvent('bench_emit'));
    bare.push(await perEvent('bench_evaluate'));
    guarded.push(await perEvent('bench_evaluate', true));
  }
  await e2e.report('events', { emit: median(emit), bare: median(bare), guarded: median(guarded) });
})();
