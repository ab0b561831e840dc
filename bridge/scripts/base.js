// First start-up script of every page: marks the page as running inside the
// launcher and creates the namespace the other bridge scripts fill in.
// Both globals are plain value definitions, so the page cannot overwrite,
// redefine or delete them, and they do not show up when globals are listed.
;(function () {
  Object.defineProperty(window, 'isShell', { value: true })

  if (!('__SHELL_INTERNALS__' in window)) {
    Object.defineProperty(window, '__SHELL_INTERNALS__', {
      value: { plugins: {} }
    })
  }
})()
