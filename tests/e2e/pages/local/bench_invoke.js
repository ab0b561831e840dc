// The launcher's round trip: `greet` through the bridge from a local page.
(async () => {
  const call = () => window.__SHELL__.core.invoke('greet', { name: 'bench' });
  await e2e.report('roundtrip', await e2e.roundTrips(call));
})();
