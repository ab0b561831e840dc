  // ---- mocks: test doubles for pages that run without the bridge --------------
  //
  // A game's own tests load this API into a page that has no bridge and put
  // stand-ins where the bridge would be. In a page that has the bridge its
  // members are read-only: mocking there throws a TypeError.

  // Which members of the internals (and which globals) the mocks put in place.
  const mocked = new Set()

  function mockInternals() {
    if (!('__SHELL_INTERNALS__' in window)) {
      window.__SHELL_INTERNALS__ = {}
      mocked.add('window:__SHELL_INTERNALS__')
    }
    return window.__SHELL_INTERNALS__
  }

  function mockMember(name, value) {
    mockInternals()[name] = value
    mocked.add(name)
  }

  // Events handled inside the page: listen, unlisten, emit and emit_to reach
  // the page's own listeners, whatever their scope.
  function mockEvents(handlers) {
    const listeners = new Map()
    let nextEventId = 0
    if (!('__SHELL_EVENT_PLUGIN_INTERNALS__' in window)) {
      window.__SHELL_EVENT_PLUGIN_INTERNALS__ = {
        unregisterListener(event, id) {
          listeners.delete(id)
        }
      }
      mocked.add('window:__SHELL_EVENT_PLUGIN_INTERNALS__')
    }
    return (cmd, args) => {
      switch (cmd) {
        case 'plugin:event|listen': {
          const id = nextEventId++
          listeners.set(id, { event: args.event, handlerId: args.handler })
          return id
        }
        case 'plugin:event|unlisten':
          listeners.delete(args.eventId)
          return null
        case 'plugin:event|emit':
        case 'plugin:event|emit_to':
          for (const [id, listener] of [...listeners]) {
            if (listener.event === args.event) {
              const run = handlers.get(listener.handlerId)
              if (run) run({ event: args.event, payload: args.payload ?? null, id })
            }
          }
          return null
        default:
          return undefined
      }
    }
  }

  // The commands the launcher grants the game page (the page on the game's
  // host); it refuses every other call of that page, whatever the command,
  // with the text below. tests/js/game_page.test.js holds this list to the
  // access tables the core compiles.
  const gamePageCommands = new Set([
    'plugin:window|center',
    'plugin:window|close',
    'plugin:window|destroy',
    'plugin:window|set_fullscreen',
    'plugin:window|set_size'
  ])
  const refusal = (cmd) => `Command ${cmd} not allowed by ACL`

  // Every call goes to `handler(cmd, args, options)`; its value (or the value
  // it resolves to) is the answer, its exception the refusal. With
  // `page: 'game'` a call the launcher would refuse the game page is refused
  // as the launcher does, with its text, before it reaches the handler (or
  // the mocked events).
  function mockIPC(handler, options = {}) {
    const callbacks = new Map()
    const events = options.shouldMockEvents ? mockEvents(callbacks) : null
    const gamePage = options.page === 'game'
    mockMember('callbacks', callbacks)
    mockMember('transformCallback', (callback, once = false) => {
      const id = window.crypto.getRandomValues(new Uint32Array(1))[0]
      callbacks.set(id, (data) => {
        if (once) {
          callbacks.delete(id)
        }
        if (callback) {
          callback(data)
        }
      })
      return id
    })
    mockMember('unregisterCallback', (id) => callbacks.delete(id))
    mockMember('runCallback', (id, data) => {
      const callback = callbacks.get(id)
      if (callback) {
        callback(data)
      } else {
        console.warn(`mocks: no callback is registered under the id ${id}`)
      }
    })
    mockMember('invoke', async (cmd, args = {}, invokeOptions) => {
      // The launcher's refusals are plain strings, not Error objects.
      if (gamePage && !gamePageCommands.has(cmd)) throw refusal(cmd)
      if (events && cmd.startsWith('plugin:event|')) {
        return events(cmd, args)
      }
      return handler(cmd, args, invokeOptions)
    })
  }

  // The page lives in window `current`; `additional` names the other windows.
  function mockWindows(current, ...additional) {
    mockMember('metadata', {
      currentWindow: { label: current },
      currentWebview: { windowLabel: current, label: current },
      windows: [current, ...additional]
    })
  }

  // Resource URLs in the form of the given operating system.
  function mockConvertFileSrc(osName) {
    mockMember('convertFileSrc', (filePath, protocol = 'asset') => {
      const path = encodeURIComponent(filePath)
      return osName === 'windows' || osName === 'android'
        ? `http://${protocol}.localhost/${path}`
        : `${protocol}://localhost/${path}`
    })
  }

  // Removes what the mocks put in place, and nothing else.
  function clearMocks() {
    for (const name of mocked) {
      if (name.startsWith('window:')) {
        delete window[name.slice('window:'.length)]
      } else if (window.__SHELL_INTERNALS__) {
        delete window.__SHELL_INTERNALS__[name]
      }
    }
    mocked.clear()
  }

  namespaces.mocks = Object.freeze({
    clearMocks,
    mockConvertFileSrc,
    mockIPC,
    mockWindows
  })
