// The frames benchmark's scene on the game page (the launcher's and the bare program's alike).
(async () => {
  await new Promise((resolve) => {
    const script = document.head.appendChild(document.createElement('script'));
    script.src = `${e2eHost}/frames.js`;
    script.onload = resolve;
  });
  await e2e.report('frames', await window.frameScene());
})();
