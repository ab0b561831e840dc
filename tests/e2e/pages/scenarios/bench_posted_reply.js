// The engine's own answer to a posted message: the same call text to bare_posted's `reply`, whose
// answer settles the promise that postMessage returns.
(async () => {
  let next = 0;
  const call = () => window.webkit.messageHandlers.reply
    .postMessage(JSON.stringify({ id: ++next, method: 'greet', params: { name: 'bench' } }))
    .then((text) => JSON.parse(text));
  await e2e.report('roundtrip', await e2e.roundTrips(call, Number(new URLSearchParams(location.search).get('n') || 2000)));
})();
