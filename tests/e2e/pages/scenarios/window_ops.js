// The five window operations the game may use, one step at a time; the test checks the window
// between steps.
(async () => {
  const step = async (name, cmd, args) => {
    const result = await e2e.settle(e2e.invoke(cmd, args));
    await e2e.report(name, result);
    await e2e.proceed(name);
  };
  await step('windowed', 'plugin:window|set_fullscreen', { value: false });
  await step('sized', 'plugin:window|set_size', { value: { Physical: { width: 1000, height: 600 } } });
  await step('centred', 'plugin:window|center', {});
  await step('fullscreen', 'plugin:window|set_fullscreen', { value: true });
  await step('restored', 'plugin:window|set_fullscreen', { value: false });
  await step('title', 'plugin:window|title', {});
  await step('close', 'plugin:window|close', {});
})();
