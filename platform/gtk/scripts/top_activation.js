// Runs in the bridge's own script world, in the top-level document only, at
// document start. The engine tells the launcher whether the player's click or
// key press started a navigation, but not in which frame: clicks in a child
// frame never reach this document, and moving into a child frame takes the
// focus from this window. So this reports where the player last acted: here
// (true) or elsewhere (false). Only the player's own events count; page
// scripts cannot make or stop these listeners, which live in another world.
;(function () {
  const handler = window.webkit.messageHandlers.topActivation
  const acted = (event) => {
    if (event.isTrusted) handler.postMessage(true)
  }
  for (const type of ['pointerdown', 'mousedown', 'keydown']) {
    window.addEventListener(type, acted, true)
  }
  window.addEventListener(
    'blur',
    (event) => {
      if (event.isTrusted && event.target === window) handler.postMessage(false)
    },
    true
  )
})()
