// The launcher's calls for the instruction count: `greet` through the bridge from a local page.
e2e.countedCalls(() => window.__SHELL__.core.invoke('greet', { name: 'bench' }), 500);
