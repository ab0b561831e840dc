// A game as players meet it, in the part the test names in /values.json (`part`). The local
// scenario of the same name runs this file in the local front end.
(async () => {
  const values = await (await fetch(`${e2eHost}/values.json`, { cache: 'no-store' })).json();
  const seen = {};
  // Reports each key the page hears as "<key>-<how often>", e.g. "F11-1".
  const hearKeys = (onKey = () => {}) => addEventListener('keydown', (event) => {
    onKey(event);
    seen[event.key] = (seen[event.key] || 0) + 1;
    e2e.report(`${event.key}-${seen[event.key]}`, {
      alt: event.altKey, prevented: event.defaultPrevented, href: location.href,
      focused: document.hasFocus(),
    });
  });
  // Reports `name-1`, `name-2`, ... with what `value` says at each call.
  const counted = (name, value) => {
    let n = 0;
    return (...args) => { n += 1; e2e.report(`${name}-${n}`, value(...args)); };
  };
  const untilFocused = async () => {
    while (!document.hasFocus()) await new Promise((resolve) => setTimeout(resolve, 50));
  };

  // A second of a 440 Hz tone, repeated, in an audio element of the page.
  const tone = () => {
    const rate = 8000;
    const samples = new Int16Array(rate);
    for (let i = 0; i < rate; i++) samples[i] = Math.round(8000 * Math.sin((2 * Math.PI * 440 * i) / rate));
    const header = new DataView(new ArrayBuffer(44));
    const text = (at, s) => [...s].forEach((c, i) => header.setUint8(at + i, c.charCodeAt(0)));
    text(0, 'RIFF'); header.setUint32(4, 36 + samples.byteLength, true); text(8, 'WAVE');
    text(12, 'fmt '); header.setUint32(16, 16, true); header.setUint16(20, 1, true);
    header.setUint16(22, 1, true); header.setUint32(24, rate, true);
    header.setUint32(28, rate * 2, true); header.setUint16(32, 2, true);
    header.setUint16(34, 16, true); text(36, 'data'); header.setUint32(40, samples.byteLength, true);
    const audio = new Audio(URL.createObjectURL(new Blob([header, samples], { type: 'audio/wav' })));
    audio.loop = true;
    document.body.append(audio);
    return audio;
  };

  const parts = {
    // F11 and Alt+Enter; with `prevent`, the page keeps them until the test releases 'allow'.
    async keys() {
      let keeping = Boolean(values.prevent);
      hearKeys((event) => {
        const fullscreenKey = event.key === 'F11' || (event.key === 'Enter' && event.altKey);
        if (keeping && fullscreenKey) event.preventDefault();
      });
      if (window.__SHELL__.event && location.protocol === 'shell:') {
        await window.__SHELL__.window.getCurrentWindow().onResized(
          counted('resized', ({ payload }) => ({ width: payload.width, height: payload.height })));
      }
      e2e.proceed('allow').then(() => { keeping = false; e2e.report('allowed', true); });
      await untilFocused();
      await e2e.report('ready', true);
    },
    // A click locks the pointer; motion while locked is summed; Esc (the engine's) unlocks it.
    async pointer() {
      const motion = { x: 0, y: 0, events: 0 };
      let reported = false;
      document.body.style.minHeight = '100vh';
      addEventListener('click', () => document.body.requestPointerLock());
      document.addEventListener('pointerlockchange',
        counted('lock', () => document.pointerLockElement === document.body));
      document.addEventListener('pointerlockerror', () => e2e.report('lock-error', true));
      addEventListener('mousemove', (event) => {
        if (!document.pointerLockElement) return;
        motion.x += event.movementX;
        motion.y += event.movementY;
        motion.events += 1;
        if (!reported && Math.abs(motion.x) >= 40 && Math.abs(motion.y) >= 20) {
          reported = true;
          e2e.report('moved', motion);
        }
      });
      await untilFocused();
      await e2e.report('ready', true);
    },
    // History to go back through; the page says whether it moved.
    async stay() {
      history.pushState({ n: 1 }, '', '#one');
      history.pushState({ n: 2 }, '', '#two');
      addEventListener('popstate', counted('popstate', () => location.href));
      addEventListener('pagehide', () => e2e.report('pagehide', location.href));
      addEventListener('mouseup', counted('mouseup', (event) => event.button));
      hearKeys();
      await untilFocused();
      await e2e.report('ready', location.href);
    },
    async visibility() {
      document.addEventListener('visibilitychange', counted('visibility', () => document.visibilityState));
      await e2e.report('ready', document.visibilityState);
    },
    // Sound started without any gesture; paused once the test releases 'pause'.
    async media() {
      await e2e.report('ready', true);
      const audio = tone();
      const played = await e2e.settle(audio.play(), 10000);
      await e2e.report('played', { played, paused: audio.paused });
      await e2e.proceed('pause');
      audio.pause();
      await e2e.report('paused', audio.paused);
    },
    // The keys part, with sound that starts when the test releases 'play' and stops at 'pause'.
    async awake() {
      await parts.keys();
      await e2e.proceed('play');
      const audio = tone();
      await e2e.report('played', await e2e.settle(audio.play(), 10000));
      await e2e.proceed('pause');
      audio.pause();
      await e2e.report('paused', audio.paused);
    },
    async gamepad() {
      await e2e.report('ready', true);
      addEventListener('gamepadconnected', counted('gamepadconnected', (event) => event.gamepad.id));
      const pads = navigator.getGamepads();
      await e2e.report('gamepads', {
        api: typeof navigator.getGamepads,
        list: Array.isArray(pads) || typeof pads?.length === 'number',
        connected: Array.from(pads).filter(Boolean).length,
        secure: isSecureContext,
      });
    },
  };
  await parts[values.part]();
})();
