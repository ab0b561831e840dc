// Installed by the web view itself: the page's message channel to the core,
// the global `ipc`, frozen and impossible to replace.
//
// The web view's script message handler is not reachable from page scripts
// in any frame: it exists only in the bridge's own script world, where a
// relay that the web view runs in the top-level document alone listens for
// the event below and hands the text to the core together with the URL of
// that document. A child frame of another origin can neither reach the
// relay nor dispatch events on the top-level document, so no message of
// its can pass as the top-level document's. Scripts of the top-level
// document itself (and of same-origin frames, which can run script in it)
// can send, read and stop these messages: they are the page, which may call
// the bridge anyway.
;(function () {
  const target = document
  const dispatch = EventTarget.prototype.dispatchEvent
  const IpcEvent = CustomEvent
  const apply = Reflect.apply

  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({
      postMessage(message) {
        const event = new IpcEvent('__SHELL_IPC_MESSAGE__', { detail: String(message) })
        apply(dispatch, target, [event])
      }
    })
  })
})()
