// Part of the core bundle: the single door through which every call leaves
// the page. The pattern is read once, so changing it later has no effect.
;(function () {
  const pattern = window.__SHELL_INTERNALS__.__SHELL_PATTERN__.pattern

  function ipc(message) {
    if (pattern === 'brownfield') {
      window.__SHELL_INTERNALS__.postMessage(message)
      return
    }
    console.error(
      `bridge: unknown pattern ${JSON.stringify(pattern)}; the call to ${message.cmd} was not sent`
    )
  }

  Object.defineProperty(window.__SHELL_INTERNALS__, 'ipc', {
    value: Object.freeze(ipc)
  })
})()
