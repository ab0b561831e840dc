// Part of the core bundle: the frozen description of how calls leave the
// page. The core writes the pattern object as a JSON.parse expression.
;(function () {
  function deepFreeze(object) {
    for (const name of Object.getOwnPropertyNames(object)) {
      const member = object[name]
      if (member !== null && typeof member === 'object') {
        deepFreeze(member)
      }
    }
    return Object.freeze(object)
  }

  Object.defineProperty(window.__SHELL_INTERNALS__, '__SHELL_PATTERN__', {
    value: deepFreeze(__TEMPLATE_pattern__)
  })
})()
