'use strict'
// The page side of a channel: messages reach the handler in index order,
// and the callback is released only after the last one was handed over.

const test = require('node:test')
const assert = require('node:assert/strict')
const { createPage, bytesOf, waitFor, ipcUrl } = require('./harness')

const data = (index, message) => ({ index, message })
const end = (index) => ({ end: true, index })

// Each step delivers one value and states the messages handed over so far
// and whether the channel's callback is still registered afterwards.
const sequences = [
  [
    'in order, then the end',
    [
      [data(0, 'a'), ['a'], true],
      [data(1, 'b'), ['a', 'b'], true],
      [data(2, 'c'), ['a', 'b', 'c'], true],
      [end(3), ['a', 'b', 'c'], false]
    ]
  ],
  [
    'a fetched message arriving after a later inline one',
    [
      [data(0, 'a'), ['a'], true],
      [data(2, 'c'), ['a'], true],
      [data(1, 'b'), ['a', 'b', 'c'], true],
      [end(3), ['a', 'b', 'c'], false]
    ]
  ],
  [
    'the end arriving before the fetched message',
    [
      [data(0, 'a'), ['a'], true],
      [data(2, 'c'), ['a'], true],
      [end(3), ['a'], true],
      [data(1, 'b'), ['a', 'b', 'c'], false]
    ]
  ],
  [
    'everything out of order',
    [
      [end(3), [], true],
      [data(2, 'c'), [], true],
      [data(1, 'b'), [], true],
      [data(0, 'a'), ['a', 'b', 'c'], false]
    ]
  ],
  ['no messages at all', [[end(0), [], false]]],
  [
    'a message that never arrives holds back the later ones',
    [
      [data(0, 'a'), ['a'], true],
      [data(2, 'c'), ['a'], true],
      [end(3), ['a'], true]
    ]
  ]
]

test('messages are handed over in index order and the end releases the callback', () => {
  for (const [name, steps] of sequences) {
    const page = createPage()
    const handled = []
    const channel = new page.window.__SHELL__.core.Channel((message) => handled.push(message))
    steps.forEach(([value, expected, registered], step) => {
      page.internals.runCallback(channel.id, value)
      assert.deepEqual(handled, expected, `${name}, step ${step}`)
      assert.equal(page.internals.callbacks.has(channel.id), registered, `${name}, step ${step}`)
    })
  }
})

test('onmessage can be set later and the handler gets the channel as this', () => {
  const page = createPage()
  const { Channel } = page.window.__SHELL__.core
  const channel = new Channel()
  assert.equal(typeof channel.onmessage, 'function')
  page.internals.runCallback(channel.id, data(0, 'dropped by the default handler'))

  const seen = []
  channel.onmessage = function (message) {
    seen.push([this, message])
  }
  page.internals.runCallback(channel.id, data(1, 'kept'))
  assert.deepEqual(seen, [[channel, 'kept']])
})

test('a handler that throws does not hold back the messages behind it', () => {
  const page = createPage()
  const handled = []
  const channel = new page.window.__SHELL__.core.Channel((message) => {
    handled.push(message)
    if (message === 'a') {
      throw new Error('handler failed')
    }
  })
  page.internals.runCallback(channel.id, data(1, 'b'))
  page.internals.runCallback(channel.id, end(2))
  assert.throws(() => page.internals.runCallback(channel.id, data(0, 'a')), /handler failed/)
  assert.deepEqual(handled, ['a', 'b'])
  assert.equal(page.internals.callbacks.has(channel.id), false)
  page.internals.runCallback(channel.id, data(2, 'late'))
  assert.deepEqual(handled, ['a', 'b'])
})

test('a channel serialises to its reference, in JSON and through the encoder', () => {
  const page = createPage()
  const { Channel, SERIALIZE_TO_IPC_FN } = page.window.__SHELL__.core
  const channel = new Channel()
  const reference = `__CHANNEL__:${channel.id}`
  assert.equal(channel[SERIALIZE_TO_IPC_FN](), reference)
  assert.equal(JSON.stringify({ channel }), `{"channel":"${reference}"}`)
  page.internals.invoke('plugin:menu|new', { handler: channel })
  assert.equal(page.requests[0].body, `{"handler":"${reference}"}`)
  channel.cleanupCallback()
  assert.equal(page.internals.callbacks.has(channel.id), false)
})

// The script the core runs in the page for a message parked in its queue.
function fetchScript(channelId, dataId, index) {
  return (
    "window.__SHELL_INTERNALS__.invoke('plugin:__SHELL_CHANNEL__|fetch', null, " +
    `{ headers: { 'Shell-Channel-Id': '${dataId}' } }).then((response) => ` +
    `window.__SHELL_INTERNALS__.runCallback(${channelId}, { message: response, index: ${index} }))` +
    '.catch(console.error)'
  )
}

test('a parked message fetched late still reaches the handler in order', async () => {
  const page = createPage()
  const handled = []
  const channel = new page.window.__SHELL__.core.Channel((message) => handled.push(message))

  let answerFetch
  page.fetchHandler = () =>
    new Promise((resolve) => {
      answerFetch = () =>
        resolve(
          new Response(new Uint8Array([1, 2, 3]), {
            headers: { 'Content-Type': 'application/octet-stream', 'Shell-Response': 'ok' }
          })
        )
    })

  page.internals.runCallback(channel.id, data(0, 'small'))
  page.window.eval(fetchScript(channel.id, 0, 1))
  page.internals.runCallback(channel.id, data(2, { last: true }))
  page.internals.runCallback(channel.id, end(3))
  assert.equal(handled.length, 1)

  const request = page.requests[0]
  assert.equal(request.url, ipcUrl('plugin:__SHELL_CHANNEL__|fetch'))
  assert.equal(request.headers['shell-channel-id'], '0')
  assert.equal(request.body, 'null')

  answerFetch()
  await waitFor(() => handled.length === 3)
  assert.equal(handled[0], 'small')
  assert.deepEqual(bytesOf(handled[1]), [1, 2, 3])
  assert.equal(handled[2].last, true)
  assert.equal(page.internals.callbacks.has(channel.id), false)
})

test('a failed fetch is logged and the channel keeps waiting for that index', async () => {
  const page = createPage()
  const handled = []
  const channel = new page.window.__SHELL__.core.Channel((message) => handled.push(message))
  page.fetchHandler = () =>
    new Response('"data not found"', {
      headers: { 'Content-Type': 'application/json', 'Shell-Response': 'error' }
    })
  page.window.eval(fetchScript(channel.id, 7, 0))
  page.internals.runCallback(channel.id, data(1, 'after'))
  await waitFor(() => page.logs.error.length === 1)
  assert.equal(page.logs.error[0][0], 'data not found')
  assert.deepEqual(handled, [])
  assert.equal(page.internals.callbacks.has(channel.id), true)
})
