'use strict'
// The public API object and its core namespace.

const test = require('node:test')
const assert = require('node:assert/strict')
const { createPage, okResponse, errorNameOf, shippedScript, waitFor, sentCalls } = require('./harness')

const calls = sentCalls

test('__SHELL__ holds frozen namespaces and stays writable itself', () => {
  const page = createPage()
  const api = page.window.__SHELL__
  assert.equal(api, page.window.__SHELL_IIFE__)
  const names = ['core', 'app', 'dpi', 'event', 'path', 'window', 'webview', 'webviewWindow', 'mocks']
  for (const name of [...names, 'image', 'menu', 'tray', 'opener']) {
    assert.ok(name in api, name)
  }
  for (const [name, namespace] of Object.entries(api)) {
    assert.equal(Object.isFrozen(namespace), true, name)
  }
  assert.deepEqual(Object.keys(api.core).sort(), [
    'Channel',
    'PluginListener',
    'Resource',
    'SERIALIZE_TO_IPC_FN',
    'addPluginListener',
    'checkPermissions',
    'convertFileSrc',
    'invoke',
    'isShell',
    'requestPermissions',
    'transformCallback'
  ])
  assert.equal(Object.isFrozen(api.core), true)
  assert.equal(errorNameOf(page, 'window.__SHELL__.core.invoke = null'), 'TypeError')
  assert.equal(errorNameOf(page, 'window.__SHELL__.opener = Object.freeze({})'), null)
  assert.equal(errorNameOf(page, 'window.__SHELL__ = {}'), null)
})

test('core members forward to the bridge', async () => {
  const page = createPage()
  const { core } = page.window.__SHELL__
  assert.equal(core.isShell(), true)
  assert.equal(core.SERIALIZE_TO_IPC_FN, '__SHELL_TO_IPC_KEY__')

  const id = core.transformCallback(() => {}, true)
  assert.equal(page.internals.callbacks.has(id), true)

  page.fetchHandler = () => okResponse('answer')
  assert.equal(await core.invoke('greet', { name: 'Ada' }, { headers: { 'X-Extra': '1' } }), 'answer')
  await core.checkPermissions('camera')
  await core.requestPermissions('camera')
  await new core.Resource(17).close()
  assert.deepEqual(calls(page), [
    ['greet', { name: 'Ada' }],
    ['plugin:camera|check_permissions', {}],
    ['plugin:camera|request_permissions', {}],
    ['plugin:resources|close', { rid: 17 }]
  ])
  assert.equal(page.requests[0].headers['x-extra'], '1')
})

test('isShell answers false in a page without the base script', () => {
  const page = createPage({ scripts: [] })
  page.window.eval('window.__SHELL_INTERNALS__ = {}')
  page.window.eval(shippedScript('api:0'))
  assert.equal(page.window.__SHELL__.core.isShell(), false)
})

test('a resource id cannot be changed', () => {
  const page = createPage()
  const resource = new page.window.__SHELL__.core.Resource(5)
  assert.equal(resource.rid, 5)
  assert.equal(errorNameOf(page, 'new window.__SHELL__.core.Resource(5).rid = 6'), 'TypeError')
})

// [name, answers of register_listener and registerListener, commands sent, registered]
const registrations = [
  ['first name accepted', ['ok'], ['plugin:demo|register_listener'], true],
  [
    'retried with the camelCase name',
    ['error', 'ok'],
    ['plugin:demo|register_listener', 'plugin:demo|registerListener'],
    true
  ],
  [
    'both refused',
    ['error', 'error'],
    ['plugin:demo|register_listener', 'plugin:demo|registerListener'],
    false
  ]
]

test('addPluginListener registers a channel, retrying once with the camelCase command', async () => {
  for (const [name, answers, commands, registered] of registrations) {
    const page = createPage()
    const pending = [...answers]
    page.fetchHandler = () => {
      const answer = pending.shift()
      return new Response(answer === 'ok' ? 'null' : '"Command not found"', {
        headers: { 'Content-Type': 'application/json', 'Shell-Response': answer }
      })
    }
    const seen = []
    const result = await page.window.__SHELL__.core
      .addPluginListener('demo', 'tick', (value) => seen.push(value))
      .then((listener) => listener, (reason) => ({ reason }))

    const sent = calls(page)
    assert.deepEqual(sent.map(([command]) => command), commands, name)
    const channelId = Number(sent[0][1].handler.slice('__CHANNEL__:'.length))
    for (const [, body] of sent) {
      assert.deepEqual(body, { event: 'tick', handler: `__CHANNEL__:${channelId}` }, name)
    }
    assert.equal(page.internals.callbacks.has(channelId), registered, name)

    if (registered) {
      assert.ok(result instanceof page.window.__SHELL__.core.PluginListener, name)
      assert.deepEqual({ ...result }, { plugin: 'demo', event: 'tick', channelId }, name)
      page.internals.runCallback(channelId, { index: 0, message: 'first' })
      assert.deepEqual(seen, ['first'], name)
    } else {
      assert.equal(result.reason, 'Command not found', name)
    }
  }
})

test('PluginListener.unregister removes the listener in the core', async () => {
  const page = createPage()
  const { PluginListener } = page.window.__SHELL__.core
  await new PluginListener('demo', 'tick', 42).unregister()
  await waitFor(() => page.requests.length === 1)
  assert.deepEqual(calls(page), [['plugin:demo|remove_listener', { event: 'tick', channelId: 42 }]])
})
