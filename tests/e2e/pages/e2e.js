// Helpers shared by the scenarios: report a result to the test, and observe a promise's fate.
// Local pages load this file from the test host too, so requests name the host in full.
const e2eHost = new URL(document.currentScript.src).origin;
window.e2e = {
  report(name, value) {
    return fetch(e2eHost + '/report', { method: 'POST', body: JSON.stringify({ name, value }) });
  },
  // Settles to {state, value} after the promise settles or `ms` pass.
  async settle(promise, ms = 2000) {
    let timer;
    const timeout = new Promise((resolve) => {
      timer = setTimeout(() => resolve({ state: 'pending' }), ms);
    });
    const result = await Promise.race([
      promise.then((value) => ({ state: 'fulfilled', value }),
                   (value) => ({ state: 'rejected', value: String(value) })),
      timeout,
    ]);
    clearTimeout(timer);
    return result;
  },
  invoke(cmd, args) {
    return window.__SHELL__.core.invoke(cmd, args);
  },
};

// Waits until the test releases `name` (it checks the window between steps).
window.e2e.proceed = async function proceed(name) {
  for (;;) {
    const r = await fetch(e2eHost + '/go/' + name, { cache: 'no-store' });
    if (r.ok) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
};

// Milliseconds per round trip of `call`, one at a time and eight in flight.
window.e2e.roundTrips = async function roundTrips(call, n = 2000) {
  for (let i = 0; i < 200; i++) await call();
  let start = performance.now();
  for (let i = 0; i < n; i++) await call();
  const sequential = (performance.now() - start) / n;
  start = performance.now();
  for (let i = 0; i < n / 8; i++) await Promise.all(Array.from({ length: 8 }, call));
  const inFlight8 = (performance.now() - start) / n;
  return { sequential, inFlight8 };
};
