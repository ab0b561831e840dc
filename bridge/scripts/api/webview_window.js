  // ---- webviewWindow: a window and the one web view that fills it -------------

  // A window whose web view has its label: the window's operations, and those
  // of the web view that the window has no counterpart of.
  class WebviewWindow extends Window {
    constructor(label, options = {}) {
      super(label, { skip: true })
      if (!options.skip) {
        const { skip, ...rest } = options
        announceCreation(
          this,
          invoke('plugin:webview|create_webview_window', { options: { ...rest, label } })
        )
      }
    }

    static getCurrent() {
      return getCurrentWebviewWindow()
    }

    static async getAll() {
      return getAllWebviewWindows()
    }

    static async getByLabel(label) {
      return (await getAllWebviewWindows()).find((w) => w.label === label) ?? null
    }

    async listen(event, handler) {
      return listenScoped(this, 'WebviewWindow', event, handler)
    }

    async once(event, handler) {
      return onceScoped(this, 'WebviewWindow', event, handler)
    }
  }
  Object.assign(WebviewWindow.prototype, webviewOperations)

  function getCurrentWebviewWindow() {
    return new WebviewWindow(internals().metadata.currentWebview.label, { skip: true })
  }

  async function getAllWebviewWindows() {
    const references = await invoke('plugin:webview|get_all_webviews')
    return references
      .filter(({ windowLabel, label }) => windowLabel === label)
      .map(({ label }) => new WebviewWindow(label, { skip: true }))
  }

  namespaces.webviewWindow = Object.freeze({
    WebviewWindow,
    getAllWebviewWindows,
    getCurrentWebviewWindow
  })
