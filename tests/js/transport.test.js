'use strict'
// The carriers: calls posted with a reply (Linux) and when they are used,
// the HTTP POST on the ipc scheme with its headers and answer decoding, and
// the permanent switch to the message channel after the scheme's first
// failure. The scheme's own tests leave the relay of posted calls out, as a
// web view without one does.

const test = require('node:test')
const assert = require('node:assert/strict')
const {
  createPage,
  okResponse,
  bytesOf,
  testInvokeKey,
  waitFor,
  commandOf,
  fetchChannelDataCommand
} = require('./harness')

test('the request URL follows the operating system', () => {
  const cases = [
    [{ osName: 'linux', postedCalls: false }, 'ipc://localhost/plugin%3Awindow%7Ccenter'],
    [{ osName: 'windows', protocolScheme: 'http' }, 'http://ipc.localhost/plugin%3Awindow%7Ccenter'],
    [{ osName: 'windows', protocolScheme: 'https' }, 'https://ipc.localhost/plugin%3Awindow%7Ccenter']
  ]
  for (const [options, url] of cases) {
    const page = createPage(options)
    page.internals.invoke('plugin:window|center')
    assert.equal(page.requests[0].url, url)
    assert.equal(page.requests[0].method, 'POST')
  }
})

test('the bridge headers replace option headers of the same name', () => {
  const page = createPage({ postedCalls: false })
  page.internals.invoke(
    'plugin:demo|run',
    { a: 1 },
    {
      headers: {
        'content-type': 'text/plain',
        'Shell-Callback': '1',
        'shell-error': '2',
        'SHELL-INVOKE-KEY': 'forged',
        'Shell-Channel-Id': '42'
      }
    }
  )
  const [callback, error] = [...page.internals.callbacks.keys()]
  assert.deepEqual(page.requests[0].headers, {
    'content-type': 'application/json',
    'shell-callback': String(callback),
    'shell-error': String(error),
    'shell-invoke-key': testInvokeKey,
    'shell-document': page.internals.documentId,
    'shell-channel-id': '42'
  })
})

// [name, response, settles as, value]
const answers = [
  [
    'ok with JSON',
    () => okResponse({ width: 1280 }),
    'resolve',
    { width: 1280 }
  ],
  [
    'error with JSON',
    () =>
      new Response('"Command plugin:window|center not allowed by ACL"', {
        headers: { 'Content-Type': 'application/json', 'Shell-Response': 'error' }
      }),
    'reject',
    'Command plugin:window|center not allowed by ACL'
  ],
  [
    'failure of the handler, plain text without Shell-Response',
    () =>
      new Response('failed to acquire webview reference', {
        status: 500,
        headers: { 'Content-Type': 'text/plain' }
      }),
    'reject',
    'failed to acquire webview reference'
  ],
  [
    'ok with text',
    () => new Response('hello', { headers: { 'Content-Type': 'text/plain', 'Shell-Response': 'ok' } }),
    'resolve',
    'hello'
  ],
  [
    'ok with bytes',
    () =>
      new Response(new Uint8Array([1, 2, 3]), {
        headers: { 'Content-Type': 'application/octet-stream', 'Shell-Response': 'ok' }
      }),
    'resolve',
    [1, 2, 3]
  ],
  [
    'ok without a content type is read as bytes',
    () => new Response(new Uint8Array([9]), { headers: { 'Shell-Response': 'ok' } }),
    'resolve',
    [9]
  ],
  [
    'only the part of the content type before the first comma counts',
    () =>
      new Response('[1]', {
        headers: { 'Content-Type': 'application/json, text/plain', 'Shell-Response': 'ok' }
      }),
    'resolve',
    [1]
  ],
  [
    'a Shell-Response other than exactly "ok" is a failure',
    () => new Response('"x"', { headers: { 'Content-Type': 'application/json', 'Shell-Response': 'OK' } }),
    'reject',
    'x'
  ]
]

// The scheme, and a call posted with a reply whose answer the core makes from
// the same response.
const answeringCarriers = [
  ['scheme', { postedCalls: false }],
  ['posted call', { osName: 'linux' }]
]

test('answers are decoded by content type and settle by Shell-Response, on either carrier', async () => {
  for (const [carrier, options] of answeringCarriers)
  for (const [answer, response, settles, expected] of answers) {
    const name = `${carrier}: ${answer}`
    const page = createPage(options)
    page.fetchHandler = response
    const outcome = await page.internals.invoke('plugin:demo|run').then(
      (value) => ['resolve', value],
      (reason) => ['reject', reason]
    )
    assert.equal(outcome[0], settles, name)
    // Compared as plain data: a posted call's answer is made in the page's own realm.
    const value =
      Object.prototype.toString.call(outcome[1]) === '[object ArrayBuffer]'
        ? bytesOf(outcome[1])
        : JSON.parse(JSON.stringify(outcome[1]))
    assert.deepEqual(value, expected, name)
    assert.equal(page.internals.callbacks.size, 0, `${name}: both callbacks released`)
    assert.equal(page.posted.length, 0, name)
    assert.equal(page.requests[0].carrier || 'scheme', carrier, name)
  }
})

test('a posted call carries the ids, the command, the key, the document, the caller headers and the payload', () => {
  const page = createPage({ osName: 'linux' })
  const headers = new page.window.Headers([
    ['X-Trace', 't1'],
    ['Shell-Document', 'forged'],
    ['Content-Type', 'text/plain']
  ])
  page.internals.invoke('plugin:demo|run me', { n: 1, m: new page.window.Map([['k', 2]]) }, { headers })
  // A payload JSON cannot carry goes as the scheme's empty body, which is read as {}.
  page.internals.invoke('plugin:demo|bare', () => 1)
  const [callback, error] = [...page.internals.callbacks.keys()]
  const document = page.internals.documentId
  const common = { key: testInvokeKey, document }
  assert.deepEqual(page.postedCalls, [
    { ...common, callback, error, cmd: 'plugin:demo|run me', headers: { 'x-trace': 't1' }, payload: '{"n":1,"m":{"k":2}}' },
    {
      ...common,
      callback: page.postedCalls[1].callback,
      error: page.postedCalls[1].error,
      cmd: 'plugin:demo|bare',
      headers: {},
      payload: ''
    }
  ])
  assert.equal(page.posted.length, 0)
})

test('bytes, long JSON and the channel fetch take the scheme, and so does every call once posting fails', () => {
  const page = createPage({ osName: 'linux' })
  page.internals.invoke('plugin:demo|bytes', new Uint8Array([1, 2]))
  page.internals.invoke('plugin:demo|long', { text: 'x'.repeat(64 * 1024) })
  page.internals.invoke('plugin:demo|limit', { text: 'x'.repeat(64 * 1024 - 11) })
  page.internals.invoke(fetchChannelDataCommand, null, { headers: { 'Shell-Channel-Id': '3' } })
  page.internals.invoke('plugin:demo|short', {})
  assert.deepEqual(
    page.requests.map((request) => [commandOf(request.url), request.carrier || 'scheme']),
    [
      ['plugin:demo|bytes', 'scheme'],
      ['plugin:demo|long', 'scheme'],
      ['plugin:demo|limit', 'posted call'],
      [fetchChannelDataCommand, 'scheme'],
      ['plugin:demo|short', 'posted call']
    ]
  )

  // A web view without replies hands no token; one whose handler will not take
  // a message turns the page to the scheme for good, with that call.
  const bare = createPage({ osName: 'linux', postedCalls: false })
  bare.internals.invoke('plugin:demo|a', {})
  const refusing = createPage({ osName: 'linux' })
  let offered = 0
  refusing.window.webkit.messageHandlers.invoke.postMessage = () => {
    offered += 1
    throw new refusing.window.TypeError('not serializable')
  }
  refusing.internals.invoke('plugin:demo|a', {})
  refusing.internals.invoke('plugin:demo|b', {})
  assert.equal(offered, 1)
  for (const page of [bare, refusing]) {
    assert.deepEqual(
      page.requests.map((request) => [commandOf(request.url), request.carrier || 'scheme']),
      page === bare ? [['plugin:demo|a', 'scheme']] : [['plugin:demo|a', 'scheme'], ['plugin:demo|b', 'scheme']]
    )
  }
})

test('the bridge takes the relay\'s token whichever script runs first, and no later offer', async () => {
  for (const relayAfterBridge of [false, true]) {
    const page = createPage({ osName: 'linux', relayAfterBridge })
    // A page script that offers its own token later is not heard.
    const offer = new page.window.CustomEvent('__SHELL_IPC_CALL_TOKEN__', { detail: 'forged', cancelable: true })
    assert.equal(page.window.document.dispatchEvent(offer), true, `relay after bridge: ${relayAfterBridge}`)
    assert.equal(await page.internals.invoke('plugin:demo|run', {}), null)
    assert.equal(page.requests[0].carrier, 'posted call')
  }
})

test('a failure on the ipc scheme resends the call once on the message channel, then sticks', async () => {
  const failures = [
    [
      'the request fails',
      () => {
        throw new TypeError('Load failed')
      }
    ],
    [
      'the JSON answer does not parse',
      () => new Response('{not json', { headers: { 'Content-Type': 'application/json', 'Shell-Response': 'ok' } })
    ]
  ]
  for (const [name, fetchHandler] of failures) {
    const page = createPage({ postedCalls: false })
    page.fetchHandler = fetchHandler
    const first = page.internals.invoke('plugin:demo|run', { n: 1 }, { headers: { 'X-Trace': 't1' } })
    await waitFor(() => page.posted.length === 1, name)
    assert.equal(page.requests.length, 1, name)
    assert.equal(page.logs.warn.length, 1, name)

    const [callback, error] = [...page.internals.callbacks.keys()]
    assert.deepEqual(page.postedMessages()[0], {
      cmd: 'plugin:demo|run',
      callback,
      error,
      options: {
        headers: { 'X-Trace': 't1', 'Shell-Document': page.internals.documentId },
        customProtocolIpcBlocked: true
      },
      payload: { n: 1 },
      __SHELL_INVOKE_KEY__: testInvokeKey
    }, name)

    // The core answers a posted message by running the callback in the page.
    page.internals.runCallback(callback, 'done')
    assert.equal(await first, 'done', name)

    // Every later call goes straight to the message channel.
    page.fetchHandler = () => okResponse(null)
    page.internals.invoke('plugin:demo|again')
    assert.equal(page.requests.length, 1, name)
    assert.equal(page.posted.length, 2, name)
    const later = page.postedMessages()[1]
    assert.equal(later.cmd, 'plugin:demo|again', name)
    assert.deepEqual(
      later.options,
      { headers: { 'Shell-Document': page.internals.documentId }, customProtocolIpcBlocked: true },
      name
    )
  }
})

test('calls that fail while others are in flight are each resent once', async () => {
  const page = createPage({ postedCalls: false })
  const pending = []
  page.fetchHandler = () =>
    new Promise((resolve, reject) => pending.push(() => reject(new TypeError('Load failed'))))
  page.internals.invoke('plugin:demo|a')
  page.internals.invoke('plugin:demo|b')
  assert.equal(page.requests.length, 2)
  pending.forEach((fail) => fail())
  await waitFor(() => page.posted.length === 2)
  assert.deepEqual(page.postedMessages().map((message) => message.cmd).sort(), [
    'plugin:demo|a',
    'plugin:demo|b'
  ])
  await new Promise((resolve) => setTimeout(resolve, 10))
  assert.equal(page.posted.length, 2)
})

test('an exception in the page callback is logged and does not resend the call', async () => {
  for (const [carrier, options] of answeringCarriers) {
    const page = createPage(options)
    const id = page.internals.transformCallback(() => {
      throw new Error('handler failed')
    })
    page.internals.postMessage({ cmd: 'plugin:demo|run', callback: id, error: id, payload: {} })
    await waitFor(() => page.logs.error.length === 1, carrier)
    assert.equal(page.logs.error[0][0].message, 'handler failed', carrier)
    assert.equal(page.posted.length, 0, carrier)
    assert.equal(page.requests.length, 1, carrier)
    assert.equal(page.logs.warn.length, 0, carrier)
  }
})

test('on Android only the channel fetch uses the ipc scheme', () => {
  const page = createPage({ osName: 'android' })
  page.internals.invoke('plugin:demo|run', { a: 1 })
  page.internals.invoke('plugin:__SHELL_CHANNEL__|fetch', null, {
    headers: { 'Shell-Channel-Id': '3' }
  })
  assert.equal(page.requests.length, 1)
  assert.equal(page.requests[0].url, 'http://ipc.localhost/plugin%3A__SHELL_CHANNEL__%7Cfetch')
  assert.equal(page.requests[0].body, 'null')
  assert.equal(page.posted.length, 1)
  assert.equal(page.postedMessages()[0].cmd, 'plugin:demo|run')
  assert.equal(page.postedMessages()[0].options.customProtocolIpcBlocked, false)
})
