// The game page may neither listen for nor emit events.
(async () => {
  const { event } = window.__SHELL__;
  const listen = await e2e.settle(event.listen('shell://resize', () => {}));
  const emit = await e2e.settle(event.emit('game:ready', 1));
  await e2e.report('remote-events', { listen, emit });
})();
