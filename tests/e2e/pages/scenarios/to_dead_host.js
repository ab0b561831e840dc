// The game page sends the window to a host where nothing answers (a hostile or broken page could).
(async () => {
  await e2e.report('leaving', true);
  location.href = 'https://127.0.0.1:2/trap.html';
})();
