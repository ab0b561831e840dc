// Runs in the bridge's own script world, in the top-level document only, at
// document start. The web view's script message handlers `ipc` and `invoke`
// exist in this world alone, so page scripts of no frame can post to them
// directly. The page's `window.ipc.postMessage` (ipc_global.js) dispatches its
// text as an event on the top-level document, and so does the bridge for a
// call with JSON arguments; this passes either on together with the URL of
// this document (with a call, its origin, as the ipc scheme's Origin header
// names it), which the core judges the call by. A document whose origin
// is opaque (one its host sandboxed) is sent as "null", which names no
// origin: its address must not grant it what the address's origin is
// granted, as the ipc scheme's Origin header does not. The page cannot change
// anything here: a script world shares the document, not its scripts' objects.
;(function () {
  const handlers = window.webkit.messageHandlers
  const handler = handlers.ipc
  const calls = handlers.invoke
  const url = () => (self.origin === 'null' ? 'null' : document.URL)

  document.addEventListener('__SHELL_IPC_MESSAGE__', (event) => {
    const message = event.detail
    if (typeof message === 'string') {
      handler.postMessage({ url: url(), message })
    }
  })

  // A call is answered through the promise of its postMessage, and the
  // answer's text goes back to the page as an event. Taking the call's event
  // (cancelling it) tells the bridge that its call is on its way; an engine
  // without replies has no `invoke` handler, and the bridge, finding its
  // event not taken, sends its calls over the ipc scheme. A call the core
  // drops (a wrong invoke key) rejects, and nothing goes back.
  if (calls) {
    // A call is judged by its document's origin alone, as the scheme's
    // Origin header names it; a document's origin never changes.
    const origin = self.origin
    const answered = (answer) => {
      if (typeof answer === 'string' && answer !== '') {
        document.dispatchEvent(new CustomEvent('__SHELL_IPC_ANSWER__', { detail: answer }))
      }
    }
    const dropped = () => {}
    document.addEventListener('__SHELL_IPC_CALL__', (event) => {
      const message = event.detail
      if (typeof message !== 'string') return
      event.preventDefault()
      // One text, the origin first: no origin holds a line break.
      calls.postMessage(origin + '\n' + message).then(answered, dropped)
    })
  }
})()
