// The frames benchmark's scene in the local front end: alone, then while the page calls the
// bridge every frame (an emit) and hears the event it emitted.
(async () => {
  await new Promise((resolve) => {
    const script = document.head.appendChild(document.createElement('script'));
    script.src = `${e2eHost}/frames.js`;
    script.onload = resolve;
  });
  const { event } = window.__SHELL__;
  let heard = 0;
  await event.listen('bench:frame', () => { heard += 1; });
  const alone = await window.frameScene();
  let calls = 0;
  const bridged = await window.frameScene({
    perFrame: (n) => { calls += 1; event.emit('bench:frame', n); },
  });
  await e2e.report('frames', { alone, bridged: { ...bridged, calls, heard } });
})();
