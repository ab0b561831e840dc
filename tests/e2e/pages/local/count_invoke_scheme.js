// The launcher's calls over the ipc scheme for the instruction count.
e2e.keepCallsFromHandler();
e2e.countedCalls(() => window.__SHELL__.core.invoke('greet', { name: 'bench' }), 500);
