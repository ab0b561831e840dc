// The engine's own answer to a posted message, for the instruction count: the same call text to
// bare_posted's `reply`.
(() => {
  let next = 0;
  const call = () => window.webkit.messageHandlers.reply
    .postMessage(JSON.stringify({ id: ++next, method: 'greet', params: { name: 'bench' } }))
    .then((text) => JSON.parse(text));
  e2e.countedCalls(call, 500);
})();
