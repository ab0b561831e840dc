// The game page: its qualifying link click is taken from the web view but refused by the
// access check, and so is its own call; nothing opens.
(async () => {
  document.body.insertAdjacentHTML('beforeend',
    '<a id="blank" href="https://example.test/from-game" target="_blank" ' +
    'style="position: fixed; left: 200px; top: 200px; font-size: 48px; padding: 20px">open</a>');
  window.addEventListener('click', (event) => window.e2e.report('click', event.defaultPrevented));
  const r = document.getElementById('blank').getBoundingClientRect();
  await window.e2e.report('link', { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) });
  await window.e2e.proceed('clicked');
  const call = await window.e2e.settle(window.__SHELL__.opener.openUrl('https://example.test/api'), 10000);
  await window.e2e.report('remote', { href: location.href, call });
})();
