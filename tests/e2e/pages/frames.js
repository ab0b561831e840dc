// The frames benchmark's scene: a canvas full of moving shapes, redrawn every animation frame.
// `frameScene({seconds, perFrame})` warms up for a second, then measures `seconds` of frames;
// `perFrame(n)`, if given, runs at each frame (and is not waited for). Answers the frame rate and
// the frame times' median and 95th percentile, in milliseconds.
window.frameScene = ({ seconds = 5, perFrame = null } = {}) => new Promise((resolve) => {
  const canvas = document.body.appendChild(document.createElement('canvas'));
  canvas.width = 800;
  canvas.height = 600;
  const g = canvas.getContext('2d');
  const times = [];
  let last = 0;
  let n = 0;
  let start = 0;
  const frame = (now) => {
    g.fillStyle = '#102030';
    g.fillRect(0, 0, 800, 600);
    for (let i = 0; i < 400; i++) {
      const a = now / 700 + i * 0.37;
      g.fillStyle = `hsl(${(i * 7 + now / 20) % 360}, 70%, 55%)`;
      g.beginPath();
      g.arc(400 + Math.cos(a) * (50 + i * 0.8), 300 + Math.sin(a * 1.3) * (40 + i * 0.6), 6, 0, 2 * Math.PI);
      g.fill();
    }
    if (perFrame) perFrame(n);
    n += 1;
    if (!start && now > 1000 + (times.first ?? (times.first = now))) start = now;
    if (start) {
      if (last) times.push(now - last);
      if (now - start >= seconds * 1000) {
        canvas.remove();
        const sorted = [...times].sort((x, y) => x - y);
        resolve({
          fps: times.length / ((now - start) / 1000),
          median: sorted[Math.floor(sorted.length / 2)],
          p95: sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * 0.95))],
          frames: times.length,
        });
        return;
      }
    }
    last = now;
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
});
