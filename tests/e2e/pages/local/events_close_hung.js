// A close handler that would keep the window open, in a page that then stops answering (or whose
// content process the test kills): it must not keep the player from closing the window.
(async () => {
  const w = window.__SHELL__.window.getCurrentWindow();
  await w.onCloseRequested((event) => event.preventDefault());
  await e2e.report('listening', true);
  await e2e.proceed('hang');
  // Reported synchronously: nothing runs in this page after the loop starts.
  const request = new XMLHttpRequest();
  request.open('POST', `${e2eHost}/report`, false);
  request.send(JSON.stringify({ name: 'hanging', value: true }));
  for (;;) {
    // busy for good
  }
})();
