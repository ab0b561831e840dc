// The window's size as its resize events report it: leave full screen, then set a size.
(async () => {
  const { window: windowApi, dpi } = window.__SHELL__;
  const w = windowApi.getCurrentWindow();
  const sizes = [];
  let step = 'windowed';
  await w.onResized(async ({ payload }) => {
    sizes.push({ width: payload.width, height: payload.height, physical: payload instanceof dpi.PhysicalSize });
    if (step === 'windowed' && payload.width === 1280 && payload.height === 720) {
      step = 'sized';
      await w.setSize(new dpi.PhysicalSize(1000, 600));
    } else if (step === 'sized' && payload.width === 1000 && payload.height === 600) {
      step = 'done';
      await e2e.report('resized', sizes);
    }
  });
  await w.setFullscreen(false);
})();
