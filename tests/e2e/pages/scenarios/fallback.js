// With the custom scheme failing, calls go through the posted-message carrier and still answer.
(async () => {
  e2e.keepCallsFromHandler();
  const realFetch = window.fetch;
  let ipcAttempts = 0;
  window.fetch = (input, init) => {
    if (String(input).startsWith('ipc:')) {
      ipcAttempts += 1;
      return Promise.reject(new TypeError('the custom scheme is blocked'));
    }
    return realFetch(input, init);
  };
  const r = {};
  r.granted = await e2e.settle(e2e.invoke('plugin:window|set_fullscreen', { value: false }));
  r.refused = await e2e.settle(e2e.invoke('greet', { name: 'World' }));
  r.again = await e2e.settle(e2e.invoke('plugin:window|center'));
  r.ipcAttempts = ipcAttempts;
  await e2e.report('fallback', r);
})();
