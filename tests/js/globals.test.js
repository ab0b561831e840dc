'use strict'
// The globals the bridge defines: read-only, hidden from enumeration, and
// impossible to replace, so that later page code cannot swap the bridge's
// own functions (it can still call them, and see what they send).

const test = require('node:test')
const assert = require('node:assert/strict')
const { createPage, errorNameOf, waitFor } = require('./harness')

const readOnlyMembers = [
  ['window', 'isShell'],
  ['window', '__SHELL_INTERNALS__'],
  ['window', '__internal_unstable_listeners_function_id__'],
  ['window', 'ipc'],
  ['__SHELL_INTERNALS__', 'postMessage'],
  ['__SHELL_INTERNALS__', 'documentId'],
  ['__SHELL_INTERNALS__', 'metadata'],
  ['__SHELL_INTERNALS__', '__SHELL_PATTERN__'],
  ['__SHELL_INTERNALS__', 'ipc'],
  ['__SHELL_INTERNALS__', 'convertFileSrc'],
  ['__SHELL_INTERNALS__', 'transformCallback'],
  ['__SHELL_INTERNALS__', 'unregisterCallback'],
  ['__SHELL_INTERNALS__', 'runCallback'],
  ['__SHELL_INTERNALS__', 'callbacks'],
  ['__SHELL_INTERNALS__', 'invoke']
]

test('bridge globals cannot be assigned, deleted, redefined or enumerated', () => {
  const page = createPage()
  for (const [owner, name] of readOnlyMembers) {
    const target = owner === 'window' ? 'window' : `window.${owner}`
    const what = `${owner}.${name}`
    const before = page.window.eval(`${target}[${JSON.stringify(name)}]`)
    assert.notEqual(before, undefined, what)

    assert.equal(errorNameOf(page, `${target}[${JSON.stringify(name)}] = 1`), 'TypeError', what)
    // Deleting a global of the window does not throw under jsdom's global
    // object (it does in a browser); that it survives is checked below.
    const deleteError = errorNameOf(page, `delete ${target}[${JSON.stringify(name)}]`)
    if (owner !== 'window') {
      assert.equal(deleteError, 'TypeError', what)
    }
    assert.equal(
      errorNameOf(
        page,
        `Object.defineProperty(${target}, ${JSON.stringify(name)}, { value: 1 })`
      ),
      'TypeError',
      what
    )
    assert.equal(page.window.eval(`${target}[${JSON.stringify(name)}]`), before, what)

    const enumerable = page.window.eval(
      `Object.keys(${target}).includes(${JSON.stringify(name)})`
    )
    assert.equal(enumerable, false, what)
  }
})

// The public API scripts' two plain var globals are what their README says:
// writable and enumerable; overwriting them later leaves
// __SHELL__ and its opener namespace as they were.
test('__SHELL_IIFE__ and __SHELL_PLUGIN_OPENER__ are plain var globals read only at start', () => {
  const page = createPage()
  const shell = page.window.__SHELL__
  const opener = shell.opener
  for (const name of ['__SHELL_IIFE__', '__SHELL_PLUGIN_OPENER__']) {
    const descriptor = Object.getOwnPropertyDescriptor(page.window, name)
    // (Not deletable in the engine, where they are declared by a script; the
    // harness runs scripts through eval, whose declarations can be deleted.)
    assert.deepEqual(
      { writable: descriptor.writable, enumerable: descriptor.enumerable },
      { writable: true, enumerable: true },
      name
    )
    page.window.eval(`${name} = null`)
  }
  assert.equal(page.window.__SHELL__, shell)
  assert.equal(page.window.__SHELL__.opener, opener)
  assert.equal(typeof opener.openUrl, 'function')
})

test('isShell is true and plugins is an open plain object', () => {
  const page = createPage()
  assert.equal(page.window.isShell, true)
  assert.equal(errorNameOf(page, "window.__SHELL_INTERNALS__.plugins.path = { sep: '\\\\' }"), null)
  assert.equal(page.internals.plugins.path.sep, '\\')
})

test('the base script keeps an existing __SHELL_INTERNALS__', () => {
  const page = createPage({
    setup(window) {
      window.eval("window.__SHELL_INTERNALS__ = { plugins: { kept: true } }")
    }
  })
  assert.equal(page.internals.plugins.kept, true)
  assert.equal(page.window.isShell, true)
})

test('metadata names the window and the web view', () => {
  const page = createPage({ windowLabel: 'main', webviewLabel: 'overlay' })
  assert.deepEqual(JSON.parse(JSON.stringify(page.internals.metadata)), {
    currentWindow: { label: 'main' },
    currentWebview: { label: 'overlay' }
  })
})

test('the pattern is frozen all the way down', () => {
  const page = createPage({ pattern: { pattern: 'brownfield', nested: { deeper: { list: [1] } } } })
  const pattern = page.internals.__SHELL_PATTERN__
  assert.equal(pattern.pattern, 'brownfield')
  for (const object of [pattern, pattern.nested, pattern.nested.deeper, pattern.nested.deeper.list]) {
    assert.equal(Object.isFrozen(object), true)
  }
  assert.equal(Object.isFrozen(page.internals.ipc), true)
})

test('another pattern logs an error and sends nothing', async () => {
  const page = createPage({ pattern: { pattern: 'isolation' } })
  page.internals.invoke('plugin:window|center')
  await new Promise((resolve) => setTimeout(resolve, 10))
  assert.equal(page.requests.length, 0)
  assert.equal(page.posted.length, 0)
  assert.equal(page.logs.error.length, 1)
  assert.match(String(page.logs.error[0][0]), /plugin:window\|center/)
})

test('window.ipc is frozen and hands its text to the relay with what it captured at start', () => {
  const page = createPage()
  assert.equal(Object.isFrozen(page.window.ipc), true)
  assert.equal(errorNameOf(page, 'window.ipc.postMessage = () => {}'), 'TypeError')

  page.window.ipc.postMessage('{"a":1}')
  // Globals replaced later do not redirect the channel.
  page.window.eval('EventTarget.prototype.dispatchEvent = () => { throw new Error("replaced") }')
  page.window.eval('window.CustomEvent = function () { throw new Error("replaced") }')
  page.window.ipc.postMessage('{"b":2}')
  page.window.ipc.postMessage(7)
  assert.deepEqual(page.posted, ['{"a":1}', '{"b":2}', '7'])
  // The channel's message handler is not on the page: it lives in the relay's script world.
  assert.equal(page.window.webkit?.messageHandlers.ipc, undefined)
})

test('prototype freezing is applied only when configured, and the bridge still works', async () => {
  assert.equal(createPage().window.eval('Object.isFrozen(Object.prototype)'), false)

  const page = createPage({ freezePrototype: true })
  assert.equal(page.window.eval('Object.isFrozen(Object.prototype)'), true)
  const { core } = page.window.__SHELL__
  const channel = new core.Channel()
  assert.equal(await core.invoke('plugin:demo|run', { channel }), null)
  assert.equal(page.requests[0].body, `{"channel":"__CHANNEL__:${channel.id}"}`)
  const listener = await core.addPluginListener('demo', 'tick', () => {})
  assert.equal(listener.plugin, 'demo')
  await waitFor(() => page.requests.length === 2)
})
