// Runs in the local front end: once the window is full screen, what it says of itself; then, out
// of full screen, the client area after a logical and after a physical set_size.
(async () => {
  const invoke = (cmd, args = {}) => window.__SHELL__.core.invoke(cmd, { label: 'main', ...args });
  const until = async (check) => {
    for (let i = 0; i < 100; i++) {
      const value = await check();
      if (value) return value;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    return null;
  };
  const fullscreen = await until(() => invoke('plugin:window|is_fullscreen'));
  const facts = {
    fullscreen,
    inner: await invoke('plugin:window|inner_size'),
    scale: await invoke('plugin:window|scale_factor'),
    monitor: await invoke('plugin:window|current_monitor'),
  };
  await e2e.report('facts', facts);
  await e2e.proceed('sizes');

  // The client area once it is `expected`, or the last one seen after ten seconds.
  const sized = async (value, expected) => {
    await invoke('plugin:window|set_size', { value });
    let inner = null;
    await until(async () => {
      inner = await invoke('plugin:window|inner_size');
      return inner.width === expected.width && inner.height === expected.height;
    });
    return inner;
  };
  await invoke('plugin:window|set_fullscreen', { value: false });
  const windowed = await until(async () => !(await invoke('plugin:window|is_fullscreen')));
  const logical = await sized({ Logical: { width: 400, height: 300 } }, { width: 800, height: 600 });
  // 1001 and 601 physical pixels are 500.5 and 300.5 logical ones: rounded, not truncated.
  const physical = await sized({ Physical: { width: 1001, height: 601 } },
                               { width: 1002, height: 602 });
  await e2e.report('sizes', { windowed, logical, physical });
})();
