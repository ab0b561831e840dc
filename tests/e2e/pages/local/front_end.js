// Runs in the local front end (shell://localhost/): its files, window facts and the greeting.
(async () => {
  e2e.countPostedCalls();
  const assets = {};
  for (const path of ['/', '/index.html?x=1#top', '/main.js/', '/about', '/missing.js', '/%2Fmain.js',
                      '/assets/shell-logo.svg']) {
    const res = await fetch('shell://localhost' + path);
    const body = await res.text();
    const which = body.startsWith('<!doctype html>') ? 'index.html'
      : body.startsWith('// Greets through') ? 'main.js' : body.slice(0, 20);
    assets[path] = { status: res.status, type: res.headers.get('Content-Type'), body: which };
  }
  const invoke = (cmd, args) => e2e.settle(window.__SHELL__.core.invoke(cmd, args));
  const windowFacts = {
    monitors: await invoke('plugin:window|available_monitors', {}),
    current: await invoke('plugin:window|current_monitor', { label: 'main' }),
    windows: await invoke('plugin:window|get_all_windows', {}),
    greet: await invoke('greet', { name: 'probe' }),
    Greet: await invoke('Greet', { name: 'probe' }),
  };
  // An answer in bytes, to a call posted with a reply.
  const { Image } = window.__SHELL__.image;
  const image = await Image.new(new Uint8Array([1, 2, 3, 4]), 1, 1);
  const rgba = await image.rgba();
  windowFacts.rgba = { type: rgba.constructor.name, bytes: Array.from(rgba) };
  windowFacts.postedCalls = e2e.postedCalls;
  const msg = document.querySelector('#greet-msg');
  new MutationObserver(() => e2e.report('greeting', msg.textContent))
    .observe(msg, { childList: true, characterData: true, subtree: true });
  document.querySelector('#greet-input').focus();
  await e2e.report('local', { href: location.href, assets, windowFacts });
})();
