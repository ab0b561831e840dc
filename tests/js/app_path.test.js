'use strict'
// The app and path namespaces of the public API: the command each function
// sends, with which arguments, and what the page gets back.

const test = require('node:test')
const assert = require('node:assert/strict')
const { createPage, okResponse, errorNameOf, sentCalls, pageOs } = require('./harness')

function errorResponse(text) {
  return new Response(JSON.stringify(text), {
    headers: { 'Content-Type': 'application/json', 'Shell-Response': 'error' }
  })
}

// Calls each [name, args] of `namespace` in order, answering each with
// `answer`; resolves with what each call resolved to.
async function callAll(page, namespace, list, answer = 'answer') {
  page.fetchHandler = () => okResponse(answer)
  const results = []
  for (const [name, args] of list) {
    results.push(await page.window.__SHELL__[namespace][name](...args))
  }
  return results
}

test('app functions send their commands', async () => {
  const page = createPage()
  const list = [
    ['getName', [], 'plugin:app|name', {}],
    ['getVersion', [], 'plugin:app|version', {}],
    ['getIdentifier', [], 'plugin:app|identifier', {}],
    ['getShellVersion', [], 'plugin:app|shell_version', {}],
    ['getBundleType', [], 'plugin:app|bundle_type', {}],
    ['supportsMultipleWindows', [], 'plugin:app|supports_multiple_windows', {}],
    ['show', [], 'plugin:app|app_show', {}],
    ['hide', [], 'plugin:app|app_hide', {}],
    ['setTheme', ['dark'], 'plugin:app|set_app_theme', { theme: 'dark' }],
    ['setTheme', [null], 'plugin:app|set_app_theme', { theme: null }],
    ['setDockVisibility', [false], 'plugin:app|set_dock_visibility', { visible: false }],
    ['fetchDataStoreIdentifiers', [], 'plugin:app|fetch_data_store_identifiers', {}],
    ['removeDataStore', [[1, 2]], 'plugin:app|remove_data_store', { uuid: [1, 2] }]
  ]
  const results = await callAll(page, 'app', list)
  assert.deepEqual(sentCalls(page), list.map(([, , command, body]) => [command, body]))
  assert.deepEqual(results, list.map(() => 'answer'))
})

test('app members and the installer kinds', () => {
  const page = createPage()
  const { app } = page.window.__SHELL__
  assert.deepEqual(Object.keys(app).sort(), [
    'BundleType',
    'defaultWindowIcon',
    'fetchDataStoreIdentifiers',
    'getBundleType',
    'getIdentifier',
    'getName',
    'getShellVersion',
    'getVersion',
    'hide',
    'onBackButtonPress',
    'removeDataStore',
    'setDockVisibility',
    'setTheme',
    'show',
    'supportsMultipleWindows'
  ])
  assert.deepEqual({ ...app.BundleType }, {
    Nsis: 'nsis',
    Msi: 'msi',
    Deb: 'deb',
    Rpm: 'rpm',
    AppImage: 'appimage',
    App: 'app'
  })
  assert.equal(Object.isFrozen(app), true)
  assert.equal(Object.isFrozen(app.BundleType), true)
  assert.equal(errorNameOf(page, 'window.__SHELL__.app.getName = null'), 'TypeError')
})

test('a refused app command rejects with the core text', async () => {
  const page = createPage()
  page.fetchHandler = () => errorResponse('Command plugin:app|app_show not allowed by ACL')
  await assert.rejects(page.window.__SHELL__.app.show(), (reason) => {
    assert.equal(reason, 'Command plugin:app|app_show not allowed by ACL')
    return true
  })
})

test('defaultWindowIcon wraps the resource id it is answered', async () => {
  const page = createPage()
  page.fetchHandler = () => okResponse(77)
  const icon = await page.window.__SHELL__.app.defaultWindowIcon()
  assert.equal(icon.rid, 77)
  assert.ok(icon instanceof page.window.__SHELL__.core.Resource)
  assert.deepEqual(sentCalls(page), [['plugin:app|default_window_icon', {}]])
})

test('onBackButtonPress registers a listener for the back button', async () => {
  const page = createPage()
  const listener = await page.window.__SHELL__.app.onBackButtonPress(() => {})
  assert.equal(listener.plugin, 'app')
  assert.equal(listener.event, 'back-button')
  const [[command, body]] = sentCalls(page)
  assert.equal(command, 'plugin:app|register_listener')
  assert.deepEqual(body, { event: 'back-button', handler: `__CHANNEL__:${listener.channelId}` })
})

// [function, its base directory code]
const directoryFunctions = [
  ['audioDir', 1],
  ['cacheDir', 2],
  ['configDir', 3],
  ['dataDir', 4],
  ['localDataDir', 5],
  ['documentDir', 6],
  ['downloadDir', 7],
  ['pictureDir', 8],
  ['publicDir', 9],
  ['videoDir', 10],
  ['resourceDir', 11],
  ['tempDir', 12],
  ['appConfigDir', 13],
  ['appDataDir', 14],
  ['appLocalDataDir', 15],
  ['appCacheDir', 16],
  ['appLogDir', 17],
  ['desktopDir', 18],
  ['executableDir', 19],
  ['fontDir', 20],
  ['homeDir', 21],
  ['runtimeDir', 22],
  ['templateDir', 23]
]

test('each directory function asks for its base directory', async () => {
  const page = createPage()
  const results = await callAll(page, 'path', directoryFunctions.map(([name]) => [name, []]), '/x')
  assert.deepEqual(
    sentCalls(page),
    directoryFunctions.map(([, directory]) => ['plugin:path|resolve_directory', { directory }])
  )
  assert.deepEqual(results, directoryFunctions.map(() => '/x'))
  const { path } = page.window.__SHELL__
  for (const [name, directory] of directoryFunctions) {
    assert.equal(path[name].name, name)
    const key = Object.keys(path.BaseDirectory).find((k) => path.BaseDirectory[k] === directory)
    assert.ok(key, `a BaseDirectory member for ${directory}`)
  }
  assert.equal(Object.keys(path.BaseDirectory).length, 23)
})

test('path text functions send their arguments', async () => {
  const page = createPage()
  const list = [
    ['resolveResource', ['../data/x.json'], 'plugin:path|resolve_directory', { directory: 11, path: '../data/x.json' }],
    ['resolve', ['a', '../b'], 'plugin:path|resolve', { paths: ['a', '../b'] }],
    ['resolve', [], 'plugin:path|resolve', { paths: [] }],
    ['normalize', ['a/./b'], 'plugin:path|normalize', { path: 'a/./b' }],
    ['join', ['a', 'b', 'c'], 'plugin:path|join', { paths: ['a', 'b', 'c'] }],
    ['dirname', ['/a/b'], 'plugin:path|dirname', { path: '/a/b' }],
    ['extname', ['a.txt'], 'plugin:path|extname', { path: 'a.txt' }],
    ['basename', ['/a/b.txt'], 'plugin:path|basename', { path: '/a/b.txt' }],
    ['basename', ['/a/b.txt', '.txt'], 'plugin:path|basename', { path: '/a/b.txt', ext: '.txt' }],
    ['isAbsolute', ['/a'], 'plugin:path|is_absolute', { path: '/a' }]
  ]
  await callAll(page, 'path', list)
  assert.deepEqual(sentCalls(page), list.map(([, , command, body]) => [command, body]))
})

test('sep and delimiter answer what the path group script publishes', () => {
  const page = createPage()
  const { path } = page.window.__SHELL__
  const expected = pageOs === 'windows' ? { sep: '\\', delimiter: ';' } : { sep: '/', delimiter: ':' }
  assert.equal(path.sep(), expected.sep)
  assert.equal(path.delimiter(), expected.delimiter)
  const constants = page.internals.plugins.path
  assert.deepEqual({ ...constants }, expected)
  assert.equal(Object.isFrozen(constants), true)
  assert.equal(Object.isFrozen(path), true)
})
