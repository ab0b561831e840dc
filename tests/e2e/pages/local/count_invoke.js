// The launcher's calls for the instruction count: `greet` through the bridge from a local page.
(() => {
  const script = document.createElement('script');
  script.src = document.currentScript.src.replace(/\/local-scenario\.js$/, '/e2e.js');
  script.onload = () => e2e.countedCalls(() => window.__SHELL__.core.invoke('greet', { name: 'bench' }), 500);
  document.head.append(script);
})();
