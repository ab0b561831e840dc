// Runs in the bridge's own script world, in the top-level document only, at
// document start. The web view's script message handlers `ipc` and
// `invokeOrigin` exist in this world alone, so page scripts of no frame can
// post to them directly. The page's `window.ipc.postMessage` (ipc_global.js)
// dispatches its text as an event on the top-level document; this passes it on
// together with the URL of this document, which the core judges the message
// by. A document whose origin is opaque (one its host sandboxed) is sent as
// "null", which names no origin: its address must not grant it what the
// address's origin is granted, as the ipc scheme's Origin header does not.
// The page cannot change anything here: a script world shares the document,
// not its scripts' objects.
;(function () {
  const handlers = window.webkit.messageHandlers
  const handler = handlers.ipc
  const url = () => (self.origin === 'null' ? 'null' : document.URL)

  document.addEventListener('__SHELL_IPC_MESSAGE__', (event) => {
    const message = event.detail
    if (typeof message === 'string') {
      handler.postMessage({ url: url(), message })
    }
  })

  // Calls posted with a reply go to the page world's `invoke` handler, which
  // cannot tell the core which document posted. So this document's origin,
  // read once (it never changes, and is the one the scheme's Origin header
  // names), is registered here under a random token, and the token is handed
  // to the bridge alone: it is the first script of the page world, and no
  // page script has run yet. A call that names no registered token is
  // dropped, so no other document, frame or origin can post as this one.
  // The core has the registration before any call: both go to it over the
  // same ordered connection, the registration first. An engine without
  // replies has neither handler; the bridge, given no token, sends its calls
  // over the ipc scheme.
  if (!handlers.invokeOrigin) return
  const token = Array.from(crypto.getRandomValues(new Uint32Array(4)), (n) =>
    n.toString(16).padStart(8, '0')
  ).join('')
  handlers.invokeOrigin.postMessage(token + '\n' + self.origin)

  // The scripts of the two worlds run in no set order, so the token is both
  // offered at once and given on the bridge's request; the bridge takes it
  // by cancelling the event, and from then on nothing more is handed out.
  const offer = () =>
    !document.dispatchEvent(
      new CustomEvent('__SHELL_IPC_CALL_TOKEN__', { detail: token, cancelable: true })
    )
  if (offer()) return
  const requested = () => {
    if (offer()) document.removeEventListener('__SHELL_IPC_CALL_TOKEN_REQUEST__', requested)
  }
  document.addEventListener('__SHELL_IPC_CALL_TOKEN_REQUEST__', requested)
})()
