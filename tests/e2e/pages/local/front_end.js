// Runs in the local front end (shell://localhost/): its files, window facts and the greeting.
(async () => {
  const host = document.currentScript.src.replace(/\/local-scenario\.js$/, '');
  const report = (name, value) =>
    fetch(host + '/report', { method: 'POST', body: JSON.stringify({ name, value }) });
  const settle = (p) => p.then((value) => ({ state: 'fulfilled', value }),
                               (value) => ({ state: 'rejected', value: String(value) }));
  const assets = {};
  for (const path of ['/', '/index.html?x=1#top', '/main.js/', '/about', '/missing.js', '/%2Fmain.js',
                      '/assets/shell-logo.svg']) {
    const res = await fetch('shell://localhost' + path);
    const body = await res.text();
    assets[path] = { status: res.status, type: res.headers.get('Content-Type'),
                     html: body.includes('greet-form'), script: body.includes('greet-msg') && !body.includes('<html') };
  }
  const invoke = (cmd, args) => settle(window.__SHELL__.core.invoke(cmd, args));
  const windowFacts = {
    monitors: await invoke('plugin:window|available_monitors', {}),
    current: await invoke('plugin:window|current_monitor', { label: 'main' }),
    windows: await invoke('plugin:window|get_all_windows', {}),
    greet: await invoke('greet', { name: 'probe' }),
    Greet: await invoke('Greet', { name: 'probe' }),
  };
  const msg = document.querySelector('#greet-msg');
  new MutationObserver(() => report('greeting', msg.textContent))
    .observe(msg, { childList: true, characterData: true, subtree: true });
  document.querySelector('#greet-input').focus();
  await report('local', { href: location.href, assets, windowFacts });
})();
