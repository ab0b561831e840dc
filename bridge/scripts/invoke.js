// Second start-up script: the transport that carries a call from the page to
// the core. The invoke key lives in this closure; no global holds it, but
// any script of the page can read it from the requests it sees (by
// replacing fetch or window.ipc before calling): the key keeps out what
// never ran the bridge, such as other frames and web content outside the
// launcher, not the page itself.
//
// A call whose arguments are JSON (and not too long) is posted with a reply
// where the web view offers one: its text goes to the web view's `invoke`
// message handler, named by the token under which the web view's relay
// registered this document's origin, and the answer settles the promise of
// that postMessage. Every other call, and every call once posting has failed
// (a web view without replies hands no token), goes as an HTTP POST on the
// ipc scheme. If that fails once (the request, or reading its answer), the
// page switches for good to the web view's message channel, window.ipc, and
// resends the failed call there.
//
// Every call names its document (the Shell-Document header, on both
// carriers): a random id drawn when the document starts. The core runs the
// scripts that answer a call, stream its channel messages or deliver its
// events only in a document whose __SHELL_INTERNALS__.documentId is that id,
// so a document that replaces this one (after a reload or a navigation)
// never receives them.
;(function () {
  const invokeKey = __TEMPLATE_invoke_key__
  const osName = __TEMPLATE_os_name__
  const fetchChannelDataCommand = __TEMPLATE_fetch_channel_data_command__
  const serializeToIpcKey = '__SHELL_TO_IPC_KEY__'
  // Longer JSON goes over the scheme, whose bodies the core reads within a
  // budget and parses off its main thread.
  const postedCallLimit = __TEMPLATE_posted_call_limit__
  // What the posted calls use, bound now: page code that replaces these later
  // changes nothing here.
  const thenOf = Function.prototype.call.bind(Promise.prototype.then)
  const parseJson = JSON.parse
  const messageHandlers = window.webkit && window.webkit.messageHandlers
  const callHandler = messageHandlers && messageHandlers.invoke

  const documentId = Array.from(window.crypto.getRandomValues(new Uint32Array(4)), (n) =>
    n.toString(16).padStart(8, '0')
  ).join('')

  let customProtocolIpcFailed = false
  // The token that names this document's calls to the `invoke` handler, from
  // the web view's relay; null until it comes, and for good once posting a
  // call has failed.
  let callToken = null

  // The relay, in the web view's own script world, offers the token once and
  // again on request, whichever of the two start-up scripts runs first; the
  // first offer taken is the relay's, as no page script has run yet.
  if (callHandler) {
    const takeToken = (event) => {
      const token = event.detail
      if (callToken !== null || typeof token !== 'string') return
      event.preventDefault()
      callToken = token
      document.removeEventListener('__SHELL_IPC_CALL_TOKEN__', takeToken)
    }
    document.addEventListener('__SHELL_IPC_CALL_TOKEN__', takeToken)
    document.dispatchEvent(new CustomEvent('__SHELL_IPC_CALL_TOKEN_REQUEST__'))
  }

  // Turns values JSON cannot carry into values it can, wherever they sit in
  // the payload; an object can choose its own wire form through the member
  // named by serializeToIpcKey (a channel becomes its reference text).
  function replacer(_key, value) {
    // Most values are texts and numbers: none of them changes.
    if (typeof value !== 'object' || value === null) {
      return value
    }
    if (value instanceof Map) {
      return Object.fromEntries(value.entries())
    }
    if (value instanceof Uint8Array) {
      return Array.from(value)
    }
    if (value instanceof ArrayBuffer) {
      return Array.from(new Uint8Array(value))
    }
    if (typeof value[serializeToIpcKey] === 'function') {
      return value[serializeToIpcKey]()
    }
    return value
  }

  function isByteArray(value) {
    return (
      Array.isArray(value) &&
      value.every((item) => Number.isInteger(item) && item >= 0 && item <= 255)
    )
  }

  // Bytes travel as a raw body; everything else as JSON text. A plain array
  // counts as bytes only when every item is a byte: handed to fetch as it is
  // it would be sent as the text "1,2,3", and wrapping larger numbers into a
  // byte would silently change the data.
  function processIpcMessage(payload) {
    if (payload instanceof ArrayBuffer || ArrayBuffer.isView(payload)) {
      return { contentType: 'application/octet-stream', data: payload }
    }
    if (isByteArray(payload)) {
      return { contentType: 'application/octet-stream', data: new Uint8Array(payload) }
    }
    return {
      contentType: 'application/json',
      data: JSON.stringify(payload, replacer)
    }
  }

  // On the message channel the payload is always JSON. Views other than
  // Uint8Array are sent as the bytes they cover, the same bytes the HTTP
  // carrier would have sent.
  function bytesOfView(payload) {
    if (ArrayBuffer.isView(payload) && !(payload instanceof Uint8Array)) {
      return new Uint8Array(payload.buffer, payload.byteOffset, payload.byteLength)
    }
    return payload
  }

  function decodeResponse(response) {
    const contentType = (response.headers.get('Content-Type') || '').split(',')[0]
    if (contentType === 'application/json') {
      return response.json()
    }
    if (contentType === 'text/plain') {
      return response.text()
    }
    return response.arrayBuffer()
  }

  function canUseCustomProtocol(cmd) {
    // Android web views cannot read request bodies; only the channel fetch,
    // which has none, may use the HTTP carrier there.
    return osName !== 'android' || cmd === fetchChannelDataCommand
  }

  // The answer to a posted call: "<id>:j<JSON>" or "<id>:t<text>" for page
  // callback <id>, as the scheme's answer would have run it.
  function postedCallAnswered(text) {
    const colon = typeof text === 'string' ? text.indexOf(':') : -1
    if (colon < 1) {
      return
    }
    const id = Number(text.slice(0, colon))
    const body = text.slice(colon + 2)
    try {
      const value = text[colon + 1] === 'j' ? parseJson(body) : body
      window.__SHELL_INTERNALS__.runCallback(id, value)
    } catch (reason) {
      console.error(reason)
    }
  }

  // A call the core drops (a wrong invoke key) is never answered, as on the
  // scheme.
  function postedCallDropped() {}

  // The headers the bridge sets on the scheme over any of the caller's.
  const bridgeHeaderNames = [
    'Content-Type',
    'Shell-Callback',
    'Shell-Error',
    'Shell-Invoke-Key',
    'Shell-Document'
  ]

  // The call as one text after the token: the ids, the command as the
  // scheme's address names it and the key; then the document, the caller's
  // own headers (JSON, or nothing) and the payload's JSON text (nothing for a
  // payload JSON cannot carry, read as the scheme's empty body is). False
  // when the web view would not take it.
  function sendAsPostedCall(message, data) {
    const { cmd, callback, error, options } = message
    let headers = ''
    if (options && options.headers) {
      const own = new Headers(options.headers)
      for (const name of bridgeHeaderNames) {
        own.delete(name)
      }
      headers = JSON.stringify(Object.fromEntries(own))
    }
    const text =
      callToken + '\n' + callback + ' ' + error + ' ' + encodeURIComponent(cmd) + ' ' +
      invokeKey + '\n' + documentId + '\n' + headers + '\n' + (data === undefined ? '' : data)
    let answer
    try {
      // Looked up at each call, so a page may wrap it: what it sees is its
      // own document's token, which grants nothing the page does not have.
      answer = callHandler.postMessage(text)
    } catch (reason) {
      return false
    }
    thenOf(answer, postedCallAnswered, postedCallDropped)
    return true
  }

  function sendOverCustomProtocol(message) {
    const { cmd, callback, error, payload, options } = message
    const { contentType, data } = processIpcMessage(payload)
    if (
      callToken !== null &&
      contentType === 'application/json' &&
      cmd !== fetchChannelDataCommand &&
      !(data && data.length > postedCallLimit)
    ) {
      if (sendAsPostedCall(message, data)) {
        return
      }
      callToken = null
    }

    const bridgeHeaders = {
      'Content-Type': contentType,
      'Shell-Callback': String(callback),
      'Shell-Error': String(error),
      'Shell-Invoke-Key': invokeKey,
      'Shell-Document': documentId
    }
    // A plain record is markedly cheaper for fetch than a Headers object; one is built only
    // to merge the caller's headers (any case) under the bridge's own.
    let headers = bridgeHeaders
    if (options && options.headers) {
      headers = new Headers(options.headers)
      for (const [name, value] of Object.entries(bridgeHeaders)) {
        headers.set(name, value)
      }
    }

    const url = window.__SHELL_INTERNALS__.convertFileSrc(cmd, 'ipc')
    fetch(url, { method: 'POST', body: data, headers })
      .then((response) => {
        const id = response.headers.get('Shell-Response') === 'ok' ? callback : error
        return decodeResponse(response).then((value) => ({ id, value }))
      })
      .then(
        // Kept out of the failure branch below: an exception thrown by the
        // page's own callback must not make the call run a second time.
        ({ id, value }) => window.__SHELL_INTERNALS__.runCallback(id, value),
        (reason) => {
          console.warn(
            'bridge: the ipc scheme request failed, falling back to the message interface:',
            reason
          )
          customProtocolIpcFailed = true
          sendIpcMessage(message)
        }
      )
      .catch((reason) => console.error(reason))
  }

  function sendOverMessageChannel(message) {
    const { cmd, callback, error, payload, options } = message
    const text = JSON.stringify(
      {
        cmd,
        callback,
        error,
        options: {
          ...options,
          headers: { ...(options && options.headers), 'Shell-Document': documentId },
          customProtocolIpcBlocked: customProtocolIpcFailed
        },
        payload: bytesOfView(payload),
        __SHELL_INVOKE_KEY__: invokeKey
      },
      replacer
    )
    window.ipc.postMessage(text)
  }

  function sendIpcMessage(message) {
    if (!customProtocolIpcFailed && canUseCustomProtocol(message.cmd)) {
      sendOverCustomProtocol(message)
    } else {
      sendOverMessageChannel(message)
    }
  }

  Object.defineProperty(window.__SHELL_INTERNALS__, 'postMessage', {
    value: sendIpcMessage
  })
  Object.defineProperty(window.__SHELL_INTERNALS__, 'documentId', {
    value: documentId
  })
})()
