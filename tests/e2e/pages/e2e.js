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
  // Calls the bridge has posted with a reply since countPostedCalls, and the text of the last
  // one (it names the document's token).
  postedCalls: 0,
  lastPostedCall: null,
  // The bridge looks the handler's postMessage up at each call, so a page may wrap it.
  countPostedCalls() {
    const handler = window.webkit.messageHandlers.invoke;
    const post = handler.postMessage;
    handler.postMessage = function (text) {
      window.e2e.postedCalls += 1;
      window.e2e.lastPostedCall = text;
      return post.call(this, text);
    };
  },
  // Makes the handler of posted calls refuse the next call, as a web view that cannot take it
  // would: the bridge then sends that call and every later one over the ipc scheme.
  keepCallsFromHandler() {
    window.webkit.messageHandlers.invoke.postMessage = () => {
      throw new TypeError('kept from the handler');
    };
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

// The comparator's call (bench/engine/bare_posted.cpp): posted as JSON text to the `echo`
// message handler and settled by the script the program evaluates in answer.
window.e2e.postedCall = (() => {
  const pending = new Map();
  let next = 0;
  return () => new Promise((resolve) => {
    window.__postedAnswer ??= (id, value) => {
      const settle = pending.get(id);
      pending.delete(id);
      settle(value);
    };
    const id = ++next;
    pending.set(id, resolve);
    window.webkit.messageHandlers.echo.postMessage(JSON.stringify({ id, method: 'greet', params: { name: 'bench' } }));
  });
})();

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

// For instruction counts: warms `call` up, waits until the test turns counting on, makes `n`
// calls one at a time and reports 'counted'.
window.e2e.countedCalls = async function countedCalls(call, n) {
  for (let i = 0; i < 50; i++) await call();
  await window.e2e.report('warm', true);
  await window.e2e.proceed('count');
  for (let i = 0; i < n; i++) await call();
  await window.e2e.report('counted', n);
};

// Milliseconds per large message: the median of `n` runs of `receive`, after two to warm up.
window.e2e.messageTimes = async function messageTimes(receive, n = 15) {
  for (let i = 0; i < 2; i++) await receive();
  const times = [];
  for (let i = 0; i < n; i++) {
    const start = performance.now();
    await receive();
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(n / 2)];
};

window.e2e.bulkBytes = 16 * 1024 * 1024;
