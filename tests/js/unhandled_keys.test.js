'use strict'
// The Windows backend's report of key presses the page left alone: what the
// window hears of, and what stays the page's.

const test = require('node:test')
const assert = require('node:assert/strict')
const fs = require('node:fs')
const path = require('node:path')
const { JSDOM } = require('jsdom')
const { implForWrapper } = require('jsdom/lib/jsdom/living/generated/utils')

const script = fs.readFileSync(
  path.join(__dirname, '..', '..', 'platform', 'win32', 'scripts', 'unhandled_keys.js'),
  'utf8'
)

function page({ webview = true } = {}) {
  const dom = new JSDOM('<!doctype html><body><input id="field"></body>', {
    runScripts: 'outside-only'
  })
  const posted = []
  if (webview) {
    // The channel hands the window the message as JSON.
    const postMessage = (message) => posted.push(JSON.parse(JSON.stringify(message)))
    dom.window.chrome = { webview: { postMessage } }
  }
  dom.window.eval(script)
  return { window: dom.window, posted }
}

// A key press as the player makes it: a trusted event, which a page's own
// dispatchEvent can never make.
function press(window, init, { trusted = true, target = window.document.body } = {}) {
  const event = new window.KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init })
  if (!trusted) return target.dispatchEvent(event)
  const impl = implForWrapper(event)
  impl.isTrusted = true
  implForWrapper(target)._dispatch(impl)
}

const settle = (window) => new Promise((resolve) => window.setTimeout(resolve, 5))

test('a function key or a key with Alt that no listener claimed is reported once', async () => {
  const { window, posted } = page()
  press(window, { key: 'F11' })
  press(window, { key: 'Enter', altKey: true })
  press(window, { key: 'F4', altKey: true, ctrlKey: true, shiftKey: true, metaKey: true })
  await settle(window)
  assert.deepEqual(posted, [
    ['unhandled-key', 'F11', false, false, false, false],
    ['unhandled-key', 'Enter', true, false, false, false],
    ['unhandled-key', 'F4', true, true, true, true]
  ])
})

test('what the page claims, typing, repeats and untrusted events stay in the page', async () => {
  const { window, posted } = page()
  // Listeners added after the launcher's, below and on the window, still win.
  window.document.getElementById('field').addEventListener('keydown', (event) => {
    if (event.key === 'F11') event.preventDefault()
  })
  window.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') event.preventDefault()
  })
  press(window, { key: 'F11' }, { target: window.document.getElementById('field') })
  press(window, { key: 'Enter', altKey: true })
  press(window, { key: 'a' })
  press(window, { key: 'Enter' })
  press(window, { key: 'F25' })
  press(window, { key: 'F1', repeat: true })
  press(window, { key: 'F2' }, { trusted: false })
  await settle(window)
  assert.deepEqual(posted, [])
})

test('a page without the message channel loads as before', () => {
  assert.doesNotThrow(() => page({ webview: false }))
})
