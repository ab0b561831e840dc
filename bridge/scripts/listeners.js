// Part of the core bundle: hands an event the core delivers to the page
// listeners it names. The listener table is created by the core's listen
// script; an id without an entry (for instance one left over from the
// previous document) is skipped.
;(function () {
  function deliverEvent(eventData, ids) {
    const table = window.__internal_unstable_listeners_object_id__
    const listeners = table && table[eventData.event]
    if (!listeners) {
      return
    }

    // One listener that throws must not keep the event from the others;
    // the first exception is raised again once every listener had its turn.
    let failure = null
    for (const id of ids) {
      const entry = listeners[id]
      if (!entry) {
        continue
      }
      eventData.id = id
      try {
        window.__SHELL_INTERNALS__.runCallback(entry.handlerId, eventData)
      } catch (reason) {
        if (failure === null) {
          failure = { reason }
        }
      }
    }
    if (failure !== null) {
      throw failure.reason
    }
  }

  Object.defineProperty(window, '__internal_unstable_listeners_function_id__', {
    value: deliverEvent
  })
})()
