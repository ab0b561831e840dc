// A child frame of another origin (a sandboxed frame has an opaque one) that knows the invoke
// key, as any script of the game page can learn it, tries to post a call as the game page.
(async () => {
  e2e.keepCallsFromHandler();
  const internals = window.__SHELL_INTERNALS__;
  const realFetch = window.fetch;
  let key = null;
  window.fetch = (input, init) => {
    if (String(input).startsWith('ipc:')) {
      key = init.headers['Shell-Invoke-Key'];
      // From here on the page's own calls take the message carrier too.
      return Promise.reject(new TypeError('the custom scheme is blocked'));
    }
    return realFetch(input, init);
  };
  const r = {};
  r.first = await e2e.settle(e2e.invoke('greet', { name: 'page' }));
  r.keyLearned = typeof key === 'string' && key.length === 20;

  // Ids registered in the game page: an answer to the frame's call would run them.
  let answered = null;
  const ok = internals.transformCallback((value) => { answered = { ok: value }; }, true);
  const error = internals.transformCallback((value) => { answered = { error: value }; }, true);
  const call = JSON.stringify({ cmd: 'greet', callback: ok, error, payload: { name: 'frame' },
                                options: { customProtocolIpcBlocked: true },
                                __SHELL_INVOKE_KEY__: key });

  const frame = document.createElement('iframe');
  frame.sandbox = 'allow-scripts';
  frame.srcdoc = `<script>
    addEventListener('message', async (event) => {
      const tries = {};
      try {
        window.webkit.messageHandlers.ipc.postMessage(event.data.message);
        tries.handler = 'posted';
      } catch (e) { tries.handler = e.name; }
      try {
        parent.document.dispatchEvent(new CustomEvent('__SHELL_IPC_MESSAGE__', { detail: event.data.message }));
        tries.event = 'dispatched';
      } catch (e) { tries.event = e.name; }
      // The handler of posted calls is in every frame, but a call must name the token of the
      // document it speaks for, which only that document's bridge was handed.
      try {
        tries.callHandler = await window.webkit.messageHandlers.invoke
          .postMessage('0123456789abcdef0123456789abcdef' + '\\n' + event.data.postedCall)
          .then(() => 'answered', () => 'rejected');
      } catch (e) { tries.callHandler = e.name; }
      try {
        parent.document.dispatchEvent(new CustomEvent('__SHELL_IPC_CALL_TOKEN_REQUEST__'));
        tries.tokenRequest = 'dispatched';
      } catch (e) { tries.tokenRequest = e.name; }
      parent.postMessage(tries, '*');
    });
    parent.postMessage('ready', '*');
  <\/script>`;
  const fromFrame = (want) => new Promise((resolve) => {
    addEventListener('message', function listen(event) {
      if (event.source !== frame.contentWindow || !want(event.data)) return;
      removeEventListener('message', listen);
      resolve(event.data);
    });
  });
  const ready = fromFrame((data) => data === 'ready');
  document.body.append(frame);
  await ready;
  const tried = fromFrame((data) => typeof data === 'object');
  const postedCall = `${ok} ${error} greet ${key}\n${internals.documentId}\n\n{"name":"frame"}`;
  frame.contentWindow.postMessage({ message: call, postedCall }, '*');
  r.frame = await tried;

  // Messages are handled in the order they are posted, and greet is refused at once: had the
  // frame's call been taken for the page's, its answer would have run before this one's.
  r.after = await e2e.settle(e2e.invoke('greet', { name: 'page' }));
  r.answered = answered;
  await e2e.report('child_frame', r);
})();
