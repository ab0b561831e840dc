// Event group script: lets the page API stop a listener's deliveries in the
// page. The listener table is made by the core's listen script; its entries
// stay, only the handler callback goes. The core wraps this script in its own
// function.
function unregisterListener(event, eventId) {
  const table = window.__internal_unstable_listeners_object_id__
  const listeners = table && table[event]
  if (!listeners) {
    return
  }
  // An id without an entry raises an error here, in the page.
  window.__SHELL_INTERNALS__.unregisterCallback(listeners[eventId].handlerId)
}

Object.defineProperty(window, '__SHELL_EVENT_PLUGIN_INTERNALS__', {
  value: Object.freeze({ unregisterListener })
})
