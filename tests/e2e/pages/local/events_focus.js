// Focus changes of the window, as the page hears them.
(async () => {
  const w = window.__SHELL__.window.getCurrentWindow();
  const seen = [];
  await w.onFocusChanged(({ payload }) => {
    seen.push(payload);
    e2e.report(`focus-${seen.length}`, seen.slice());
  });
  await e2e.report('listening', await w.isFocused());
})();
