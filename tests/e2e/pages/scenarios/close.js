// The page closes its own window: only the web view goes.
(async () => {
  document.title = 'Not the launcher title';
  await e2e.report('ready', document.title);
  await e2e.proceed('close');
  window.close();
})();
