// Tells the page which window and web view it lives in. The core writes both
// labels as JSON string literals.
;(function () {
  Object.defineProperty(window.__SHELL_INTERNALS__, 'metadata', {
    value: {
      currentWindow: { label: __TEMPLATE_window_label__ },
      currentWebview: { label: __TEMPLATE_webview_label__ }
    }
  })
})()
