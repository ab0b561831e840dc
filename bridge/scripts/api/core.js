  // ---- core: invoke, callbacks, channels, resources --------------------------

  // Receives a stream of messages from the core. Messages carry their index
  // and are handed to the handler strictly in index order: a message fetched
  // from the core may arrive after later ones that came inline. The end
  // message carries the number of messages sent; the callback is released
  // only once all of them have been handed over.
  class Channel {
    #onmessage = () => {}
    #nextMessageIndex = 0
    #pendingMessages = new Map()
    #messageEndIndex = undefined

    constructor(onmessage) {
      this.id = transformCallback((rawMessage) => this.#receive(rawMessage))
      if (onmessage) {
        this.#onmessage = onmessage
      }
    }

    #receive(rawMessage) {
      const index = rawMessage.index

      if (rawMessage.end) {
        if (index === this.#nextMessageIndex) {
          this.cleanupCallback()
        } else {
          this.#messageEndIndex = index
        }
        return
      }

      if (index !== this.#nextMessageIndex) {
        this.#pendingMessages.set(index, rawMessage.message)
        return
      }

      // The index moves on before the handler runs, and a handler that
      // throws does not hold back the messages queued behind its own: the
      // first exception is raised again once they have all been handed over.
      let failure = null
      let message = rawMessage.message
      for (;;) {
        this.#nextMessageIndex += 1
        try {
          this.#onmessage.call(this, message)
        } catch (reason) {
          if (failure === null) {
            failure = { reason }
          }
        }
        if (!this.#pendingMessages.has(this.#nextMessageIndex)) {
          break
        }
        message = this.#pendingMessages.get(this.#nextMessageIndex)
        this.#pendingMessages.delete(this.#nextMessageIndex)
      }

      if (this.#nextMessageIndex === this.#messageEndIndex) {
        this.cleanupCallback()
      }
      if (failure !== null) {
        throw failure.reason
      }
    }

    cleanupCallback() {
      internals().unregisterCallback(this.id)
    }

    set onmessage(handler) {
      this.#onmessage = handler
    }

    get onmessage() {
      return this.#onmessage
    }

    [SERIALIZE_TO_IPC_FN]() {
      return `__CHANNEL__:${this.id}`
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]()
    }
  }

  // A native object the core keeps for this page under a resource id.
  class Resource {
    #rid

    get rid() {
      return this.#rid
    }

    constructor(rid) {
      this.#rid = rid
    }

    async close() {
      return invoke('plugin:resources|close', { rid: this.rid })
    }
  }

  class PluginListener {
    constructor(plugin, event, channelId) {
      this.plugin = plugin
      this.event = event
      this.channelId = channelId
    }

    async unregister() {
      return invoke(`plugin:${this.plugin}|remove_listener`, {
        event: this.event,
        channelId: this.channelId
      })
    }
  }

  async function addPluginListener(plugin, event, callback) {
    const handler = new Channel(callback)
    try {
      try {
        await invoke(`plugin:${plugin}|register_listener`, { event, handler })
      } catch {
        // Groups written in camelCase name the command registerListener.
        await invoke(`plugin:${plugin}|registerListener`, { event, handler })
      }
    } catch (reason) {
      // Nothing will ever be sent to a listener the core did not take.
      handler.cleanupCallback()
      throw reason
    }
    return new PluginListener(plugin, event, handler.id)
  }

  async function checkPermissions(plugin) {
    return invoke(`plugin:${plugin}|check_permissions`)
  }

  async function requestPermissions(plugin) {
    return invoke(`plugin:${plugin}|request_permissions`)
  }

  namespaces.core = Object.freeze({
    invoke,
    transformCallback,
    convertFileSrc,
    isShell,
    checkPermissions,
    requestPermissions,
    SERIALIZE_TO_IPC_FN,
    Channel,
    Resource,
    addPluginListener,
    PluginListener
  })
