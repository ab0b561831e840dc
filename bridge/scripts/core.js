// Part of the core bundle: the callback registry through which the core
// answers the page, custom-scheme URLs, and invoke.
;(function () {
  const osName = __TEMPLATE_os_name__
  const protocolScheme = __TEMPLATE_protocol_scheme__
  const internals = window.__SHELL_INTERNALS__
  const callbacks = new Map()

  function define(name, value) {
    Object.defineProperty(internals, name, { value })
  }

  // Windows (and Android) web views reach a custom scheme through a
  // host name under http(s); other systems use the scheme itself.
  function convertFileSrc(filePath, protocol = 'asset') {
    const path = encodeURIComponent(filePath)
    return osName === 'windows' || osName === 'android'
      ? `${protocolScheme}://${protocol}.localhost/${path}`
      : `${protocol}://localhost/${path}`
  }

  // Ids are drawn from the page's crypto source in batches: one draw per
  // call costs more than the rest of a call's page-side work together.
  const idPool = new Uint32Array(64)
  let idsUsed = idPool.length

  function newCallbackId() {
    if (idsUsed === idPool.length) {
      window.crypto.getRandomValues(idPool)
      idsUsed = 0
    }
    return idPool[idsUsed++]
  }

  function transformCallback(callback, once = false) {
    const id = newCallbackId()
    callbacks.set(id, (data) => {
      if (once) {
        callbacks.delete(id)
      }
      if (callback) {
        callback(data)
      }
    })
    return id
  }

  function unregisterCallback(id) {
    callbacks.delete(id)
  }

  function runCallback(id, data) {
    const callback = callbacks.get(id)
    if (callback) {
      callback(data)
      return
    }
    console.warn(
      `bridge: no callback is registered under the id ${id}; ` +
        'the page may have been reloaded while the core was still working on a call'
    )
  }

  // Calls made before the dispatcher exists wait here, in order; the test
  // for the dispatcher repeats every 50 ms until it appears.
  const queue = []
  let queueTimer = null

  function dispatcherReady() {
    return typeof internals.ipc === 'function'
  }

  // A payload that cannot be encoded throws while sending; the call then
  // fails at once instead of leaving its two callbacks registered for good.
  function send(entry) {
    try {
      internals.ipc(entry.message)
    } catch (reason) {
      unregisterCallback(entry.message.callback)
      unregisterCallback(entry.message.error)
      entry.reject(reason)
    }
  }

  function waitForDispatcher() {
    if (queueTimer !== null) {
      return
    }
    queueTimer = setInterval(() => {
      if (!dispatcherReady()) {
        return
      }
      clearInterval(queueTimer)
      queueTimer = null
      while (queue.length > 0) {
        send(queue.shift())
      }
    }, 50)
  }

  function invoke(cmd, payload = {}, options) {
    return new Promise((resolve, reject) => {
      // Two one-shot callbacks, registered directly: whichever runs releases both.
      const callback = newCallbackId()
      const error = newCallbackId()
      callbacks.set(callback, (response) => {
        callbacks.delete(callback)
        callbacks.delete(error)
        resolve(response)
      })
      callbacks.set(error, (reason) => {
        callbacks.delete(callback)
        callbacks.delete(error)
        reject(reason)
      })

      const entry = { message: { cmd, callback, error, payload, options }, reject }
      if (dispatcherReady() && queue.length === 0) {
        send(entry)
      } else {
        queue.push(entry)
        waitForDispatcher()
      }
    })
  }

  define('convertFileSrc', convertFileSrc)
  define('transformCallback', transformCallback)
  define('unregisterCallback', unregisterCallback)
  define('runCallback', runCallback)
  define('callbacks', callbacks)
  define('invoke', invoke)
})()
