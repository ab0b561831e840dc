// The game page as a sandboxed document (the host sends a sandbox policy): its origin is opaque,
// so no carrier may take its calls as the game's, whatever its address says.
(async () => {
  if (!new URLSearchParams(location.search).has('sandbox')) {
    await e2e.report('leaving', true);
    location.href = '/QUILLMAR.html?mp=1&sandbox=1';
    return;
  }
  e2e.countPostedCalls();
  const r = { origin: self.origin };
  r.reply = await e2e.settle(e2e.invoke('plugin:window|set_fullscreen', { value: false }));
  r.postedCalls = e2e.postedCalls;
  e2e.keepCallsFromHandler();
  r.scheme = await e2e.settle(e2e.invoke('plugin:window|set_fullscreen', { value: false }));
  // Then through the posted-message carrier, as when the custom scheme fails.
  const realFetch = window.fetch;
  window.fetch = (input, init) => String(input).startsWith('ipc:')
    ? Promise.reject(new TypeError('the custom scheme is blocked'))
    : realFetch(input, init);
  r.posted = await e2e.settle(e2e.invoke('plugin:window|set_fullscreen', { value: false }));
  await e2e.report('sandboxed', r);
})();
