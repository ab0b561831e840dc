// The launcher's round trip over the ipc scheme, the carrier of Windows and of byte bodies:
// `greet` through the bridge from a local page that keeps its calls from the posted-call relay.
(async () => {
  e2e.keepCallsFromRelay();
  const call = () => window.__SHELL__.core.invoke('greet', { name: 'bench' });
  await e2e.report('roundtrip', await e2e.roundTrips(call));
})();
