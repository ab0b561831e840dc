'use strict'
// The contract with the core: which placeholders each script has, and that
// the values the core writes into them reach the page intact.

const test = require('node:test')
const assert = require('node:assert/strict')
const {
  placeholders,
  readScript,
  placeholderNames,
  renderScripts,
  createPage
} = require('./harness')

test('each script has exactly its documented placeholders', () => {
  for (const [name, expected] of Object.entries(placeholders)) {
    assert.deepEqual(placeholderNames(readScript(name)).sort(), [...expected].sort(), name)
  }
})

test('rendered scripts leave no placeholder behind', () => {
  for (const { name, source } of renderScripts({ freezePrototype: true })) {
    assert.equal(source.includes('__TEMPLATE_'), false, name)
  }
})

test('values with quotes, backslashes and line separators arrive unchanged', () => {
  const awkward = [
    "it's",
    'back\\slash',
    'double "quoted"',
    '</script><script>',
    'line\u2028separator\nnewline',
    'ünïcødé ✓'
  ]
  for (const text of awkward) {
    // A header carries only visible ASCII, so the key is tried with those.
    const headerSafe = /^[\x20-\x7e]*$/.test(text)
    const page = createPage({
      windowLabel: text,
      webviewLabel: `${text}-view`,
      ...(headerSafe ? { invokeKey: text } : {})
    })
    const metadata = page.internals.metadata
    assert.equal(metadata.currentWindow.label, text)
    assert.equal(metadata.currentWebview.label, `${text}-view`)

    if (headerSafe) {
      page.internals.postMessage({ cmd: 'greet', callback: 1, error: 2, payload: {} })
      assert.equal(page.requests[0].headers['shell-invoke-key'], text)
    }
  }
})

test('the invoke key is written into the invoke script only and reaches no global', () => {
  const key = 'Zk8.uniqueInvokeKey!'
  const rendered = renderScripts({ invokeKey: key })
  assert.deepEqual(
    rendered.filter(({ source }) => source.includes(key)).map(({ name }) => name),
    ['invoke']
  )

  const page = createPage({ invokeKey: key })
  const seen = new Set()
  function search(value, where, depth) {
    if (value === key) {
      assert.fail(`the invoke key is reachable at ${where}`)
    }
    if (depth === 0 || value === null || (typeof value !== 'object' && typeof value !== 'function')) {
      return
    }
    if (seen.has(value)) {
      return
    }
    seen.add(value)
    for (const name of Object.getOwnPropertyNames(value)) {
      const descriptor = Object.getOwnPropertyDescriptor(value, name)
      if ('value' in descriptor) {
        search(descriptor.value, `${where}.${name}`, depth - 1)
      }
    }
  }
  for (const name of ['__SHELL_INTERNALS__', '__SHELL__', 'ipc', 'isShell']) {
    search(page.window[name], name, 4)
  }
})
