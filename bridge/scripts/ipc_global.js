// Installed by the web view itself: the page's message channel to the core.
// It forwards to the script message handler named "ipc"; the object is
// frozen and the global cannot be replaced, so page code cannot intercept
// the messages of the bridge.
;(function () {
  const handler = window.webkit.messageHandlers.ipc

  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({
      postMessage(message) {
        handler.postMessage(message)
      }
    })
  })
})()
