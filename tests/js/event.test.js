'use strict'
// Events in the page: the listen and delivery scripts the core runs, the event
// group's script, and the event namespace of the public API.

const test = require('node:test')
const assert = require('node:assert/strict')
const { createPage, fakeCore, listenScript, deliveryScript, errorNameOf, waitFor } = require('./harness')

// A value of the page's realm as a plain value of this one.
function plain(value) {
  return JSON.parse(JSON.stringify(value))
}

function settle() {
  return new Promise((resolve) => setTimeout(resolve, 0))
}

test('the listen script builds the listener table the delivery function reads', () => {
  const page = createPage()
  const seen = []
  const handlerId = page.internals.transformCallback((event) => seen.push({ ...event }))
  page.window.eval(listenScript('game:ready', 4, { kind: 'Window', label: 'main' }, handlerId))
  page.window.eval(listenScript('game:ready', 5, { kind: 'Any' }, handlerId))

  const table = page.window.__internal_unstable_listeners_object_id__
  assert.equal(Object.getPrototypeOf(table), null)
  assert.equal(Object.getPrototypeOf(table['game:ready']), null)
  assert.deepEqual(plain(table['game:ready'][4]), {
    target: { kind: 'Window', label: 'main' },
    handlerId
  })
  const global = Object.getOwnPropertyDescriptor(page.window, '__internal_unstable_listeners_object_id__')
  assert.deepEqual([global.writable, global.enumerable, global.configurable], [false, false, false])
  assert.equal(Object.getOwnPropertyDescriptor(table['game:ready'], '4').configurable, true)

  // Ids in the order given; an id without an entry (another document's) is skipped.
  page.window.eval(deliveryScript('game:ready', { level: 2 }, [5, 99, 4]))
  assert.deepEqual(plain(seen), [
    { event: 'game:ready', payload: { level: 2 }, id: 5 },
    { event: 'game:ready', payload: { level: 2 }, id: 4 }
  ])
  assert.deepEqual(page.logs.warn, [])
})

test('names that are object members elsewhere are plain names in the table', () => {
  const page = createPage()
  const seen = []
  for (const [id, name] of ['__proto__', 'constructor', 'toString'].entries()) {
    const handlerId = page.internals.transformCallback(() => seen.push(name))
    page.window.eval(listenScript(name, id, { kind: 'Any' }, handlerId))
    page.window.eval(deliveryScript(name, null, [id]))
  }
  assert.deepEqual(seen, ['__proto__', 'constructor', 'toString'])
})

test('a delivery before any listen, or for an unknown name, does nothing', () => {
  const page = createPage()
  page.window.eval(deliveryScript('nobody', 1, [0]))
  page.window.eval(listenScript('somebody', 0, { kind: 'Any' }, 1))
  page.window.eval(deliveryScript('nobody', 1, [0]))
  assert.deepEqual(page.logs.warn, [])
})

test('one listener that throws does not keep the event from the others', () => {
  const page = createPage()
  const seen = []
  const throwing = page.internals.transformCallback(() => {
    throw new page.window.Error('listener failed')
  })
  const quiet = page.internals.transformCallback((event) => seen.push(event.id))
  page.window.eval(listenScript('e', 0, { kind: 'Any' }, throwing))
  page.window.eval(listenScript('e', 1, { kind: 'Any' }, quiet))
  assert.throws(() => page.window.eval(deliveryScript('e', null, [0, 1])), /listener failed/)
  assert.deepEqual(seen, [1])
})

test('unregisterListener unregisters the handler of an entry', () => {
  const page = createPage()
  const plugin = page.window.__SHELL_EVENT_PLUGIN_INTERNALS__
  // Nothing listened for yet: nothing to do.
  plugin.unregisterListener('e', 0)
  const handlerId = page.internals.transformCallback(() => {})
  page.window.eval(listenScript('e', 0, { kind: 'Any' }, handlerId))
  plugin.unregisterListener('e', 0)
  assert.equal(page.internals.callbacks.has(handlerId), false)
  // The entry stays; an id the page never had is an error in the page.
  assert.ok(page.window.__internal_unstable_listeners_object_id__.e[0])
  assert.throws(() => plugin.unregisterListener('e', 1), { name: 'TypeError' })
  assert.equal(errorNameOf(page, 'window.__SHELL_EVENT_PLUGIN_INTERNALS__.unregisterListener = null'), 'TypeError')
  assert.equal(errorNameOf(page, 'window.__SHELL_EVENT_PLUGIN_INTERNALS__ = {}'), 'TypeError')
})

test('listen sends the event, its scope and the handler, and resolves to an unlisten function', async () => {
  // [options, scope sent]
  const scopes = [
    [undefined, { kind: 'Any' }],
    [{}, { kind: 'Any' }],
    [{ target: 'main' }, { kind: 'AnyLabel', label: 'main' }],
    [{ target: { kind: 'Webview', label: 'main' } }, { kind: 'Webview', label: 'main' }]
  ]
  for (const [options, target] of scopes) {
    const page = createPage()
    const core = fakeCore(page)
    const seen = []
    const unlisten = await page.window.__SHELL__.event.listen('tick', (e) => seen.push(e), options)
    const [[cmd, args]] = core.calls
    assert.equal(cmd, 'plugin:event|listen')
    assert.deepEqual(args, { event: 'tick', target, handler: args.handler })
    assert.equal(page.internals.callbacks.has(args.handler), true)

    core.deliver('tick', 'a')
    core.deliver('tick', 'b')
    assert.deepEqual(seen.map((e) => e.payload), ['a', 'b'])

    await unlisten()
    assert.deepEqual(core.calls[1], ['plugin:event|unlisten', { event: 'tick', eventId: 0 }])
    assert.equal(page.internals.callbacks.has(args.handler), false)
    assert.deepEqual(core.listeners, [])
  }
})

test('a refused listen rejects and leaves no handler behind', async () => {
  const page = createPage()
  const refusal = 'Command plugin:event|listen not allowed by ACL'
  fakeCore(page, { 'plugin:event|listen': new Error(refusal) })
  const before = page.internals.callbacks.size
  await assert.rejects(page.window.__SHELL__.event.listen('tick', () => {}), (reason) => reason === refusal)
  assert.equal(page.internals.callbacks.size, before)
})

test('once stops listening before it calls the handler, and calls it once', async () => {
  const page = createPage()
  const core = fakeCore(page)
  const seen = []
  await page.window.__SHELL__.event.once('ready', (event) => {
    const { handler } = core.calls[0][1]
    seen.push({ payload: event.payload, stillRegistered: page.internals.callbacks.has(handler) })
  })
  core.deliver('ready', 1)
  // A second delivery that was already on its way finds the handler gone.
  core.deliver('ready', 2, [0])
  await waitFor(() => core.calls.length === 2, 'the unlisten call')
  assert.deepEqual(seen, [{ payload: 1, stillRegistered: false }])
  assert.deepEqual(core.calls[1], ['plugin:event|unlisten', { event: 'ready', eventId: 0 }])
  assert.equal(page.logs.warn.length, 1, 'the late delivery is only warned about')
})

test('emit and emitTo send the event, the scope and the payload', async () => {
  const page = createPage()
  const core = fakeCore(page)
  const { event } = page.window.__SHELL__
  await event.emit('score', { points: 3 })
  await event.emit('ping')
  await event.emitTo('main', 'score', 1)
  await event.emitTo({ kind: 'Window', label: 'main' }, 'score')
  assert.deepEqual(core.calls, [
    ['plugin:event|emit', { event: 'score', payload: { points: 3 } }],
    ['plugin:event|emit', { event: 'ping' }],
    ['plugin:event|emit_to', { target: { kind: 'AnyLabel', label: 'main' }, event: 'score', payload: 1 }],
    ['plugin:event|emit_to', { target: { kind: 'Window', label: 'main' }, event: 'score' }]
  ])
})

test('ShellEvent names the events the launcher raises', () => {
  const page = createPage()
  const names = Object.values(page.window.__SHELL__.event.ShellEvent).sort()
  assert.deepEqual(names, [
    'shell://blur',
    'shell://close-requested',
    'shell://destroyed',
    'shell://drag-drop',
    'shell://drag-enter',
    'shell://drag-leave',
    'shell://drag-over',
    'shell://focus',
    'shell://move',
    'shell://resize',
    'shell://resumed',
    'shell://scale-change',
    'shell://suspended',
    'shell://theme-changed',
    'shell://webview-created',
    'shell://window-created'
  ])
  assert.equal(Object.isFrozen(page.window.__SHELL__.event.ShellEvent), true)
})

test('a delivery carries any JSON payload into the page', async () => {
  const page = createPage()
  const core = fakeCore(page)
  const seen = []
  await page.window.__SHELL__.event.listen('data', (e) => seen.push(e.payload))
  const payloads = [null, 0, 'it\'s "quoted" \\ </script>', 'line\u2028separator', [1, { a: [true] }]]
  for (const payload of payloads) core.deliver('data', payload)
  await settle()
  assert.deepEqual(plain(seen), payloads)
})
