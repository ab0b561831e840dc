// 10,000 calls in flight at once from one page, in three rounds: every one answered, once,
// with its own answer.
(async () => {
  const { invoke } = window.__SHELL__.core;
  const internals = window.__SHELL_INTERNALS__;
  let strays = 0;
  const warn = console.warn;
  console.warn = (...args) => { strays += 1; warn(...args); };  // answers for unknown ids
  await e2e.report('ready', true);
  const n = 10000;
  for (let round = 0; round < 3; round++) {
    await e2e.proceed(`go${round}`);
    const start = performance.now();
    const answers = await Promise.all(Array.from({ length: n }, (_, i) =>
      invoke('greet', { name: String(i) }).then((value) => value, (error) => ({ error: String(error) }))));
    const ms = performance.now() - start;
    let wrong = 0;
    answers.forEach((value, i) => {
      if (value !== `Hello, ${i}! You've been greeted from C++!`) wrong += 1;
    });
    await new Promise((resolve) => setTimeout(resolve, 500));  // a late duplicate would show here
    await e2e.report(`done${round}`, { n, ms, wrong, strays, callbacksLeft: internals.callbacks.size });
  }
})();
