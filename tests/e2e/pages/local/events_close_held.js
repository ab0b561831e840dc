// A close handler that keeps the window open, until the test lets the page destroy it.
(async () => {
  const w = window.__SHELL__.window.getCurrentWindow();
  let requests = 0;
  await w.onCloseRequested(async (event) => {
    requests += 1;
    event.preventDefault();
    await e2e.report(`close-requested-${requests}`, event.event);
  });
  await e2e.report('listening', true);
  await e2e.proceed('destroy');
  await w.destroy();
})();
