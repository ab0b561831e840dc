// Files dragged onto the window: leave full screen, then report the drag events.
(async () => {
  const w = window.__SHELL__.window.getCurrentWindow();
  const seen = [];
  await w.onDragDropEvent(({ payload }) => {
    const { type, paths, position } = payload;
    seen.push({ type, paths, position: position && { x: position.x, y: position.y } });
    if (type === 'enter') e2e.report('drag-enter', seen.slice());
    if (type === 'drop') {
      e2e.report('drag-drop', {
        events: seen.filter((e) => e.type !== 'over'),
        overs: seen.filter((e) => e.type === 'over').length,
        href: location.href,
      });
    }
  });
  let windowed = false;
  await w.onResized(({ payload }) => {
    if (!windowed && payload.width === 1280) {
      windowed = true;
      e2e.report('windowed', true);
    }
  });
  await w.setFullscreen(false);
})();
