// A window dragged around while the page animates: how many move events reach the page per
// second, and how long its frames take meanwhile. The test moves the window between the page's
// 'measuring' and its release of 'stop'.
(async () => {
  const w = window.__SHELL__.window.getCurrentWindow();
  const moves = [];
  await w.onMoved(() => moves.push(performance.now()));
  const frames = [];
  let last = performance.now();
  const box = document.body.appendChild(document.createElement('div'));
  const tick = (now) => {
    frames.push([now, now - last]);
    last = now;
    box.style.transform = `translateX(${Math.round(now / 10) % 200}px)`;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  let windowed = false;
  await w.onResized(({ payload }) => {
    if (!windowed && payload.width === 1280) {
      windowed = true;
      e2e.report('windowed', true);
    }
  });
  await w.setFullscreen(false);
  await e2e.proceed('start');
  const start = performance.now();
  moves.length = 0;
  await e2e.report('measuring', true);
  await e2e.proceed('stop');
  const end = performance.now();
  const during = frames.filter(([at]) => at >= start && at <= end).map(([, d]) => d).sort((a, b) => a - b);
  const pick = (q) => during[Math.min(during.length - 1, Math.floor(q * during.length))];
  await e2e.report('moves', {
    seconds: (end - start) / 1000,
    moves: moves.filter((t) => t <= end).length,
    frames: during.length,
    frameMedian: pick(0.5),
    frameP95: pick(0.95),
    frameMax: during[during.length - 1],
  });
})();
