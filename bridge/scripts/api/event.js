  // ---- event: named notifications between pages and the core ------------------

  // The events the launcher raises itself.
  const ShellEvent = Object.freeze({
    WINDOW_RESIZED: 'shell://resize',
    WINDOW_MOVED: 'shell://move',
    WINDOW_CLOSE_REQUESTED: 'shell://close-requested',
    WINDOW_DESTROYED: 'shell://destroyed',
    WINDOW_FOCUS: 'shell://focus',
    WINDOW_BLUR: 'shell://blur',
    WINDOW_SCALE_FACTOR_CHANGED: 'shell://scale-change',
    WINDOW_THEME_CHANGED: 'shell://theme-changed',
    WINDOW_CREATED: 'shell://window-created',
    WEBVIEW_CREATED: 'shell://webview-created',
    DRAG_ENTER: 'shell://drag-enter',
    DRAG_OVER: 'shell://drag-over',
    DRAG_DROP: 'shell://drag-drop',
    DRAG_LEAVE: 'shell://drag-leave',
    SUSPENDED: 'shell://suspended',
    RESUMED: 'shell://resumed'
  })

  // A text names every window or web view with that label; an object is a
  // scope as the core takes it ({kind, label}); nothing means everyone.
  function eventTarget(target) {
    if (typeof target === 'string') {
      return { kind: 'AnyLabel', label: target }
    }
    return target === undefined || target === null ? { kind: 'Any' } : target
  }

  // The page's handler goes first, so that nothing arrives for it while the
  // core forgets the listener.
  function unlistenById(event, eventId) {
    window.__SHELL_EVENT_PLUGIN_INTERNALS__.unregisterListener(event, eventId)
    return invoke('plugin:event|unlisten', { event, eventId })
  }

  async function listen(event, handler, options = {}) {
    const target = eventTarget(options.target)
    const handlerId = transformCallback(handler)
    let eventId
    try {
      eventId = await invoke('plugin:event|listen', { event, target, handler: handlerId })
    } catch (reason) {
      // The core took no listener: nothing will ever be delivered to it.
      internals().unregisterCallback(handlerId)
      throw reason
    }
    return () => unlistenById(event, eventId)
  }

  async function once(event, handler, options) {
    return listen(
      event,
      (eventData) => {
        unlistenById(event, eventData.id).catch((reason) => console.error(reason))
        handler(eventData)
      },
      options
    )
  }

  async function emit(event, payload) {
    await invoke('plugin:event|emit', { event, payload })
  }

  async function emitTo(target, event, payload) {
    await invoke('plugin:event|emit_to', { target: eventTarget(target), event, payload })
  }

  // ---- events of one window or web view --------------------------------------

  // Two events never reach the core: the object itself raises them when its
  // creation succeeds or fails, for the handlers listed on the object.
  const pageLocalEvents = new Set(['shell://created', 'shell://error'])

  function localHandlers(object, event) {
    if (!object.listeners[event]) {
      object.listeners[event] = []
    }
    return object.listeners[event]
  }

  function listenScoped(object, kind, event, handler) {
    if (pageLocalEvents.has(event)) {
      const handlers = localHandlers(object, event)
      handlers.push(handler)
      return Promise.resolve(() => {
        const at = handlers.indexOf(handler)
        if (at !== -1) {
          handlers.splice(at, 1)
        }
      })
    }
    return listen(event, handler, { target: { kind, label: object.label } })
  }

  async function onceScoped(object, kind, event, handler) {
    if (pageLocalEvents.has(event)) {
      const unlisten = await listenScoped(object, kind, event, (eventData) => {
        unlisten()
        handler(eventData)
      })
      return unlisten
    }
    return once(event, handler, { target: { kind, label: object.label } })
  }

  function emitLocally(object, event, payload) {
    for (const handler of [...localHandlers(object, event)]) {
      handler({ event, id: -1, payload })
    }
  }

  async function emitScoped(object, event, payload) {
    if (pageLocalEvents.has(event)) {
      emitLocally(object, event, payload)
      return
    }
    return emit(event, payload)
  }

  async function emitToScoped(object, target, event, payload) {
    if (pageLocalEvents.has(event)) {
      emitLocally(object, event, payload)
      return
    }
    return emitTo(target, event, payload)
  }

  // Several listeners that stand or fall together: if one cannot be made,
  // those already made are removed again.
  async function listenAll(listens) {
    const results = await Promise.allSettled(listens)
    const unlistens = results.filter((r) => r.status === 'fulfilled').map((r) => r.value)
    const failed = results.find((r) => r.status === 'rejected')
    const unlistenAll = () => Promise.all(unlistens.map((unlisten) => unlisten()))
    if (failed) {
      await unlistenAll().catch(() => {})
      throw failed.reason
    }
    return unlistenAll
  }

  // The four drag events of `object`, handed to one handler as
  // {type: 'enter' | 'over' | 'drop' | 'leave', paths?, position?}.
  function listenDragDrop(object, handler) {
    const position = (payload) => new PhysicalPosition(payload.position)
    return listenAll([
      object.listen(ShellEvent.DRAG_ENTER, (e) =>
        handler({ ...e, payload: { type: 'enter', paths: e.payload.paths, position: position(e.payload) } })
      ),
      object.listen(ShellEvent.DRAG_OVER, (e) =>
        handler({ ...e, payload: { type: 'over', position: position(e.payload) } })
      ),
      object.listen(ShellEvent.DRAG_DROP, (e) =>
        handler({ ...e, payload: { type: 'drop', paths: e.payload.paths, position: position(e.payload) } })
      ),
      object.listen(ShellEvent.DRAG_LEAVE, (e) => handler({ ...e, payload: { type: 'leave' } }))
    ])
  }

  namespaces.event = Object.freeze({
    ShellEvent,
    emit,
    emitTo,
    listen,
    once
  })
