// Helpers shared by the scenarios: report a result to the test, and observe a promise's fate.
window.e2e = {
  report(name, value) {
    return fetch('/report', { method: 'POST', body: JSON.stringify({ name, value }) });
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
    const r = await fetch('/go/' + name, { cache: 'no-store' });
    if (r.ok) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
};
