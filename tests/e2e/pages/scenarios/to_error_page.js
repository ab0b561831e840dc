// The game page goes to the launcher's error page itself.
(async () => {
  await e2e.report('leaving', true);
  location.href = 'shell://error/';
})();
