  // ---- webview: the web views inside the windows ------------------------------

  // Every web view operation names its web view by label.
  function webviewCall(webview, command, args = {}) {
    return invoke(`plugin:webview|${command}`, { label: webview.label, ...args })
  }

  // Operations of a web view, shared with the combined window-and-web-view
  // object (which keeps the window's own where both have one).
  const webviewOperations = {
    async position() {
      return new PhysicalPosition(await webviewCall(this, 'webview_position'))
    },

    async size() {
      return new PhysicalSize(await webviewCall(this, 'webview_size'))
    },

    async setZoom(scaleFactor) {
      return webviewCall(this, 'set_webview_zoom', { value: scaleFactor })
    },

    async setAutoResize(autoResize) {
      return webviewCall(this, 'set_webview_auto_resize', { value: autoResize })
    },

    async reparent(window) {
      const windowLabel = typeof window === 'string' ? window : window.label
      return webviewCall(this, 'reparent', { window: windowLabel })
    },

    async clearAllBrowsingData() {
      return webviewCall(this, 'clear_all_browsing_data')
    }
  }

  class Webview {
    constructor(window, label, options = {}) {
      this.window = window
      this.label = label
      // Handlers of the page-local events, by event name.
      this.listeners = Object.create(null)
      if (!options.skip) {
        const { skip, ...rest } = options
        announceCreation(
          this,
          invoke('plugin:webview|create_webview', {
            windowLabel: window.label,
            options: { ...rest, label }
          })
        )
      }
    }

    static getCurrent() {
      return getCurrentWebview()
    }

    static async getAll() {
      return getAllWebviews()
    }

    static async getByLabel(label) {
      return (await getAllWebviews()).find((w) => w.label === label) ?? null
    }

    async listen(event, handler) {
      return listenScoped(this, 'Webview', event, handler)
    }

    async once(event, handler) {
      return onceScoped(this, 'Webview', event, handler)
    }

    async emit(event, payload) {
      return emitScoped(this, event, payload)
    }

    async emitTo(target, event, payload) {
      return emitToScoped(this, target, event, payload)
    }

    async onDragDropEvent(handler) {
      return listenDragDrop(this, handler)
    }

    async close() {
      return webviewCall(this, 'webview_close')
    }

    async show() {
      return webviewCall(this, 'webview_show')
    }

    async hide() {
      return webviewCall(this, 'webview_hide')
    }

    async setFocus() {
      return webviewCall(this, 'set_webview_focus')
    }

    async setSize(size) {
      return webviewCall(this, 'set_webview_size', { value: sizeArgument(size) })
    }

    async setPosition(position) {
      return webviewCall(this, 'set_webview_position', { value: positionArgument(position) })
    }

    async setBackgroundColor(color) {
      return webviewCall(this, 'set_webview_background_color', { value: color })
    }
  }
  Object.assign(Webview.prototype, webviewOperations)

  function getCurrentWebview() {
    const label = internals().metadata.currentWebview.label
    return new Webview(getCurrentWindow(), label, { skip: true })
  }

  async function getAllWebviews() {
    const references = await invoke('plugin:webview|get_all_webviews')
    return references.map(
      ({ windowLabel, label }) =>
        new Webview(new Window(windowLabel, { skip: true }), label, { skip: true })
    )
  }

  namespaces.webview = Object.freeze({
    Webview,
    getAllWebviews,
    getCurrentWebview
  })
