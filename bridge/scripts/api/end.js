  return namespaces
})()
window.__SHELL__ = __SHELL_IIFE__
