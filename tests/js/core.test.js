'use strict'
// The core bundle: callback registry, invoke and its queue, custom-scheme
// URLs, the dispatcher and the event delivery function.

const test = require('node:test')
const assert = require('node:assert/strict')
const { createPage, waitFor } = require('./harness')

test('callback ids come from the page crypto source, drawn in batches', () => {
  const draws = []
  const page = createPage({
    setup(window) {
      // The document id draws four values; callback ids are drawn 64 at a time.
      window.crypto.getRandomValues = (array) => {
        draws.push(array.length)
        for (let i = 0; i < array.length; i++) array[i] = array.length === 4 ? 0 : 4294967295 - i - draws.length * 100
        return array
      }
    }
  })
  const ids = Array.from({ length: 65 }, () => page.internals.transformCallback(() => {}))
  assert.deepEqual(draws, [4, 64, 64])
  assert.equal(ids[0], 4294967295 - 200)
  assert.equal(ids[1], 4294967294 - 200)
  assert.equal(ids[64], 4294967295 - 300)
})

test('one-shot and lasting callbacks', () => {
  // [once, runs, calls expected, still registered, warnings]
  const cases = [
    [true, 1, 1, false, 0],
    [true, 2, 1, false, 1],
    [false, 2, 2, true, 0],
    [undefined, 3, 3, true, 0]
  ]
  for (const [once, runs, calls, registered, warnings] of cases) {
    const page = createPage()
    const seen = []
    const id = page.internals.transformCallback((value) => seen.push(value), once)
    for (let run = 0; run < runs; run += 1) {
      page.internals.runCallback(id, run)
    }
    const what = `once=${once}, ${runs} runs`
    assert.deepEqual(seen, [0, 1, 2].slice(0, calls), what)
    assert.equal(page.internals.callbacks.has(id), registered, what)
    assert.equal(page.logs.warn.length, warnings, what)
  }
})

test('a callback registered without a function runs as a no-op', () => {
  const page = createPage()
  const id = page.internals.transformCallback(undefined, true)
  page.internals.runCallback(id, 'ignored')
  assert.equal(page.internals.callbacks.size, 0)
  assert.equal(page.logs.warn.length, 0)
})

test('running an unknown or unregistered id only warns, naming the id', () => {
  const page = createPage()
  const seen = []
  const id = page.internals.transformCallback((value) => seen.push(value))
  page.internals.unregisterCallback(id)
  page.internals.runCallback(id, 1)
  page.internals.runCallback(12345, 2)
  assert.deepEqual(seen, [])
  assert.equal(page.logs.warn.length, 2)
  assert.match(page.logs.warn[0][0], new RegExp(`\\b${id}\\b.*reloaded`))
  assert.match(page.logs.warn[1][0], /\b12345\b/)
})

test('invoke settles through its two one-shot callbacks and releases both', async () => {
  for (const outcome of ['success', 'failure']) {
    const page = createPage({ dispatcher: false })
    const sent = []
    page.window.Object.defineProperty(page.internals, 'ipc', { value: (message) => sent.push(message) })

    const promise = page.internals.invoke('plugin:demo|run')
    await waitFor(() => sent.length === 1)
    const message = sent[0]
    assert.equal(message.cmd, 'plugin:demo|run')
    assert.deepEqual(JSON.parse(JSON.stringify(message.payload)), {}, 'no payload sends {}')
    assert.equal(page.internals.callbacks.size, 2)

    if (outcome === 'success') {
      page.internals.runCallback(message.callback, 'yes')
      assert.equal(await promise, 'yes')
    } else {
      page.internals.runCallback(message.error, 'no')
      await assert.rejects(promise, (reason) => reason === 'no')
    }
    assert.equal(page.internals.callbacks.size, 0, outcome)
  }
})

test('calls made before the dispatcher exists wait in order and go out once it appears', async () => {
  const page = createPage({ dispatcher: false })
  page.internals.invoke('plugin:demo|a')
  page.internals.invoke('plugin:demo|b')
  await new Promise((resolve) => setTimeout(resolve, 120))

  const sent = []
  page.window.Object.defineProperty(page.internals, 'ipc', { value: (message) => sent.push(message.cmd) })
  // The queue is not empty yet: this call must go after the waiting ones.
  page.internals.invoke('plugin:demo|c')
  assert.deepEqual(sent, [])
  await waitFor(() => sent.length === 3)
  assert.deepEqual(sent, ['plugin:demo|a', 'plugin:demo|b', 'plugin:demo|c'])

  page.internals.invoke('plugin:demo|d')
  assert.deepEqual(sent.at(-1), 'plugin:demo|d', 'sent at once when nothing waits')
})

test('a payload that cannot be encoded rejects the call and releases its callbacks', async () => {
  const page = createPage()
  await assert.rejects(page.internals.invoke('plugin:demo|run', { big: 10n }), (error) => error.name === 'TypeError')
  assert.equal(page.internals.callbacks.size, 0)
  assert.equal(page.requests.length, 0)
})

test('convertFileSrc in the Windows and the other form', () => {
  // [options, path, protocol, url]
  const cases = [
    [{ osName: 'windows', protocolScheme: 'http' }, 'C:\\a b.png', undefined, 'http://asset.localhost/C%3A%5Ca%20b.png'],
    [{ osName: 'windows', protocolScheme: 'https' }, 'C:\\a b.png', 'asset', 'https://asset.localhost/C%3A%5Ca%20b.png'],
    [{ osName: 'windows', protocolScheme: 'http' }, 'index.html', 'shell', 'http://shell.localhost/index.html'],
    [{ osName: 'linux' }, 'C:\\a b.png', undefined, 'asset://localhost/C%3A%5Ca%20b.png'],
    [{ osName: 'linux', protocolScheme: 'https' }, '/home/u/a#b?.png', 'asset', 'asset://localhost/%2Fhome%2Fu%2Fa%23b%3F.png'],
    [{ osName: 'linux' }, 'plugin:window|center', 'ipc', 'ipc://localhost/plugin%3Awindow%7Ccenter']
  ]
  for (const [options, filePath, protocol, url] of cases) {
    const page = createPage(options)
    assert.equal(page.internals.convertFileSrc(filePath, protocol), url)
    if (protocol === undefined) {
      assert.equal(page.window.__SHELL__.core.convertFileSrc(filePath), url)
    }
  }
})

// Builds the page listener table the way the core's listen script does.
function listen(page, event, eventId, handler) {
  const handlerId = page.internals.transformCallback(handler)
  page.window.eval(`
    (function () {
      const tableName = '__internal_unstable_listeners_object_id__'
      if (!(tableName in window)) {
        Object.defineProperty(window, tableName, { value: Object.create(null) })
      }
      const table = window[tableName]
      if (!(${JSON.stringify(event)} in table)) {
        Object.defineProperty(table, ${JSON.stringify(event)}, { value: Object.create(null) })
      }
      Object.defineProperty(table[${JSON.stringify(event)}], ${eventId}, {
        value: { target: { kind: 'Any' }, handlerId: ${handlerId} },
        configurable: true
      })
    })()
  `)
}

function deliver(page, event, payload, ids) {
  page.window.eval(
    `(function () { const fn = window['__internal_unstable_listeners_function_id__']; ` +
      `fn && fn({event: '${event}', payload: ${JSON.stringify(payload)}}, ${JSON.stringify(ids)}) })()`
  )
}

test('events reach the listeners they name, with the id of each listener', () => {
  const page = createPage()
  const seen = []
  deliver(page, 'game:ready', null, [0])

  listen(page, 'game:ready', 0, (event) => seen.push(['a', event.id, event.payload]))
  listen(page, 'game:ready', 1, (event) => seen.push(['b', event.id, event.payload]))
  listen(page, '__proto__', 2, (event) => seen.push(['c', event.id, event.event]))

  deliver(page, 'game:ready', { level: 3 }, [1, 99, 0])
  deliver(page, 'other', 1, [0])
  deliver(page, '__proto__', null, [2])
  assert.deepEqual(JSON.parse(JSON.stringify(seen)), [
    ['b', 1, { level: 3 }],
    ['a', 0, { level: 3 }],
    ['c', 2, '__proto__']
  ])
  assert.equal(page.logs.warn.length, 0)
})

test('a listener that throws does not keep the event from the others', () => {
  const page = createPage()
  const seen = []
  listen(page, 'tick', 0, () => {
    throw new Error('listener failed')
  })
  listen(page, 'tick', 1, (event) => seen.push(event.id))
  assert.throws(() => deliver(page, 'tick', null, [0, 1]), (error) => error.message === 'listener failed')
  assert.deepEqual(seen, [1])
})
