// The launcher's round trip: `greet` through the bridge from a local page.
(() => {
  const script = document.createElement('script');
  script.src = document.currentScript.src.replace(/\/local-scenario\.js$/, '/e2e.js');
  script.onload = async () => {
    const call = () => window.__SHELL__.core.invoke('greet', { name: 'bench' });
    await e2e.report('roundtrip', await e2e.roundTrips(call));
  };
  document.head.append(script);
})();
