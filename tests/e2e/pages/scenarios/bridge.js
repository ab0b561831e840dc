// The game page's bridge: what it may call, what it is refused, and what it cannot touch.
(async () => {
  e2e.countPostedCalls();
  const internals = window.__SHELL_INTERNALS__;
  const r = {};
  r.granted = await e2e.settle(e2e.invoke('plugin:window|set_fullscreen', { value: false }));
  r.greet = await e2e.settle(e2e.invoke('greet', { name: 'World' }));
  r.minimize = await e2e.settle(e2e.invoke('plugin:window|minimize'));
  r.title = await e2e.settle(e2e.invoke('plugin:window|title'));
  r.postedCalls = e2e.postedCalls;

  // A call posted with the document's own token but a wrong invoke key is dropped: it is let go
  // unanswered, which rejects its postMessage.
  const token = e2e.lastPostedCall.slice(0, e2e.lastPostedCall.indexOf('\n'));
  r.forged = await window.webkit.messageHandlers.invoke
    .postMessage(`${token}\n7 8 plugin%3Awindow%7Ccenter 00000000000000000000\n${internals.documentId}\n\n{}`)
    .then((answer) => ({ answer }), (reason) => ({ rejected: String(reason) }));

  const raw = await fetch('ipc://localhost/greet', { method: 'POST' });
  r.raw = { status: raw.status, text: await raw.text() };

  r.wrongKey = await e2e.settle(fetch('ipc://localhost/plugin%3Awindow%7Ccenter', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'Shell-Callback': '1', 'Shell-Error': '2',
               'Shell-Invoke-Key': '00000000000000000000' },
    body: '{}',
  }).then((res) => res.headers.get('Shell-Response')), 1500);

  r.assign = (() => {
    'use strict';
    try {
      window.__SHELL_INTERNALS__.invoke = null;
      return 'assigned';
    } catch (e) {
      return e.constructor.name;
    }
  })();
  r.isShell = Object.getOwnPropertyDescriptor(window, 'isShell');
  r.internalsEnumerable = Object.keys(window).includes('__SHELL_INTERNALS__');
  r.windowOpen = window.open('https://127.0.0.1/elsewhere.html') === null;
  await e2e.report('bridge', r);
})();
