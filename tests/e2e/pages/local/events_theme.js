// The desktop's light or dark preference: the window's theme now, and each change of it.
(async () => {
  const w = window.__SHELL__.window.getCurrentWindow();
  const seen = [];
  await w.onThemeChanged(async ({ payload }) => {
    seen.push(payload);
    await e2e.report(`theme-${seen.length}`, { payload, now: await w.theme() });
  });
  await e2e.report('listening', await w.theme());
})();
