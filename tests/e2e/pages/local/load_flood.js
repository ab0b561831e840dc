// A hostile page floods the ipc scheme with requests that carry a wrong invoke key or are
// malformed, while timing its own well-formed calls: first without the flood, then for a minute
// each with 8 and with 32 flooding requests in flight.
(async () => {
  const { invoke } = window.__SHELL__.core;
  const seconds = 60;
  const summary = (times) => {
    times.sort((a, b) => a - b);
    return { calls: times.length, median: times[times.length >> 1],
             p95: times[Math.floor(times.length * 0.95)] };
  };
  // Well-formed calls one at a time, `gapMs` apart, until `done()`.
  const timeCalls = async (done, gapMs) => {
    const times = [];
    while (!done()) {
      const start = performance.now();
      await invoke('greet', { name: 'timed' });
      times.push(performance.now() - start);
      await new Promise((resolve) => setTimeout(resolve, gapMs));
    }
    return summary(times);
  };
  // Each kind is refused at a different step of reading the request; the wrong key is never
  // answered at all.
  const key = '00000000000000000000';
  const ids = { 'Shell-Callback': '1', 'Shell-Error': '2' };
  const bad = [
    [{ 'Content-Type': 'application/json', ...ids, 'Shell-Invoke-Key': key }, '{}'],
    [{ 'Content-Type': 'application/json' }, '{}'],
    [{ 'Content-Type': 'text/nonsense; x' }, '{}'],
    [{ 'Content-Type': 'application/json', ...ids, 'Shell-Invoke-Key': key }, '{"label": '],
    [{ 'Content-Type': 'application/json', 'Shell-Callback': '-1', 'Shell-Error': '2',
       'Shell-Invoke-Key': key }, '{}'],
  ];
  const flood = async (lane, state) => {
    while (!state.stop) {
      const [headers, body] = bad[(state.sent + lane) % bad.length];
      state.sent += 1;
      await fetch('ipc://localhost/plugin%3Awindow%7Ccenter', { method: 'POST', headers, body })
        .then((r) => r.arrayBuffer(), () => null);
    }
  };

  await e2e.report('ready', true);
  await e2e.proceed('go');
  let idleCalls = 0;
  await e2e.report('idle', await timeCalls(() => ++idleCalls > 300, 20));
  for (const inFlight of [8, 32]) {
    await e2e.proceed(`flood${inFlight}`);
    const state = { sent: 0, stop: false };
    const lanes = Array.from({ length: inFlight }, (_, lane) => flood(lane, state));
    const start = performance.now();
    const timed = await timeCalls(() => performance.now() - start > seconds * 1000, 200);
    state.stop = true;
    await Promise.all(lanes);
    await e2e.report(`flood${inFlight}`, { inFlight, sent: state.sent,
      seconds: (performance.now() - start) / 1000, timed });
  }
})();
