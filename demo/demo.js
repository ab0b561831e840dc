// A small ink-and-stars toy, and buttons that ask the launcher to change the window.
const canvas = document.getElementById('sky');
const ctx = canvas.getContext('2d');
const status = document.getElementById('status');
const drops = [];
let mouse = { x: innerWidth / 2, y: innerHeight / 2 };

function resize() {
  canvas.width = innerWidth * devicePixelRatio;
  canvas.height = innerHeight * devicePixelRatio;
  ctx.setTransform(devicePixelRatio, 0, 0, devicePixelRatio, 0, 0);
}
addEventListener('resize', resize);
addEventListener('mousemove', (e) => { mouse = { x: e.clientX, y: e.clientY }; });
resize();

for (let i = 0; i < 160; i++) {
  drops.push({ x: Math.random() * innerWidth, y: Math.random() * innerHeight,
               vx: (Math.random() - 0.5) * 0.6, vy: (Math.random() - 0.5) * 0.6,
               r: 1 + Math.random() * 3, hue: 150 + Math.random() * 60 });
}

function frame(t) {
  ctx.fillStyle = 'rgba(17, 26, 51, 0.25)';
  ctx.fillRect(0, 0, innerWidth, innerHeight);
  for (const d of drops) {
    const dx = mouse.x - d.x, dy = mouse.y - d.y, dist = Math.hypot(dx, dy) + 1;
    d.vx += (dx / dist) * 0.02; d.vy += (dy / dist) * 0.02;
    d.vx *= 0.99; d.vy *= 0.99;
    d.x = (d.x + d.vx + innerWidth) % innerWidth;
    d.y = (d.y + d.vy + innerHeight) % innerHeight;
    ctx.beginPath();
    ctx.fillStyle = `hsla(${d.hue + Math.sin(t / 900) * 20}, 70%, 65%, 0.9)`;
    ctx.arc(d.x, d.y, d.r, 0, Math.PI * 2);
    ctx.fill();
  }
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);

for (const button of document.querySelectorAll('button[data-op]')) {
  button.addEventListener('click', async () => {
    const bridge = window.__SHELL__ && window.__SHELL__.core;
    if (!bridge) { status.textContent = 'No launcher bridge: open this page in the launcher.'; return; }
    const cmd = 'plugin:window|' + button.dataset.op;
    try {
      const answer = await bridge.invoke(cmd, JSON.parse(button.dataset.args));
      status.textContent = `${cmd} → ${JSON.stringify(answer)}`;
    } catch (error) {
      status.textContent = `${cmd} refused: ${error}`;
    }
  });
}

// Tells the demo server that the page is up (it waits for this before its screenshot).
addEventListener('load', () => {
  requestAnimationFrame(() => fetch('/loaded', { method: 'POST' }).catch(() => {}));
});
