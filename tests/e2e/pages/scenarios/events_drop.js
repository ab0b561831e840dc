// Files dropped on the game page: the page stays where it is.
(async () => {
  let drops = 0;
  document.addEventListener('drop', () => { drops += 1; });
  await e2e.invoke('plugin:window|set_fullscreen', { value: false });
  await e2e.report('windowed', true);
  await e2e.proceed('dropped');
  await e2e.report('still-here', { href: location.href, drops });
})();
