// Runs in the top document as it is created, before the page's own scripts.
// The engine offers the window a key only before the page sees it; this
// reports a key press once every listener of the page has had it and none
// called preventDefault, so that the window may give the key a meaning (F11,
// Alt+Enter) the page did not claim. Only the player's own presses count, and
// only function keys and keys held with Alt: typing never leaves the page.
;(function () {
  const webview = window.chrome && window.chrome.webview
  if (!webview) return
  const post = webview.postMessage.bind(webview)
  const isFunctionKey = (key) => /^F([1-9]|1[0-9]|2[0-4])$/.test(key)
  window.addEventListener(
    'keydown',
    (event) => {
      if (!event.isTrusted || event.repeat) return
      if (!event.altKey && !isFunctionKey(event.key)) return
      // Read after the whole dispatch: listeners added later than this one,
      // on the window or below it, have then run.
      setTimeout(() => {
        if (event.defaultPrevented) return
        post([
          'unhandled-key',
          event.key,
          event.altKey,
          event.ctrlKey,
          event.shiftKey,
          event.metaKey
        ])
      }, 0)
    },
    true
  )
})()
