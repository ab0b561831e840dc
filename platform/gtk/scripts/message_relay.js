// Runs in the bridge's own script world, in the top-level document only, at
// document start. The web view's script message handler `ipc` exists in this
// world alone, so page scripts of no frame can post to it directly; the
// page's `window.ipc.postMessage` (ipc_global.js) dispatches its text as an
// event on the top-level document, and this passes it on together with the
// URL of this document, which the core judges the call by. A document whose
// origin is opaque (one its host sandboxed) is sent as "null", which names no
// origin: its address must not grant it what the address's origin is granted,
// as the ipc scheme's Origin header does not. The page cannot change anything
// here: a script world shares the document, not its scripts' objects.
;(function () {
  const handler = window.webkit.messageHandlers.ipc
  const url = () => (self.origin === 'null' ? 'null' : document.URL)

  document.addEventListener('__SHELL_IPC_MESSAGE__', (event) => {
    const message = event.detail
    if (typeof message === 'string') {
      handler.postMessage({ url: url(), message })
    }
  })
})()
