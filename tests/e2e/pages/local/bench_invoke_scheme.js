// The launcher's round trip over the ipc scheme, the carrier of Windows and of byte bodies:
// `greet` through the bridge from a local page that keeps its calls from the posted-call handler.
(async () => {
  e2e.keepCallsFromHandler();
  const call = () => window.__SHELL__.core.invoke('greet', { name: 'bench' });
  await e2e.report('roundtrip', await e2e.roundTrips(call));
})();
