'use strict'
// Each document names itself on every call, and what the core sends for a
// call runs only in that document: a document that replaced it gets none of
// it, whatever it did to its own globals first.

const test = require('node:test')
const assert = require('node:assert/strict')
const { createPage, forDocument, waitFor } = require('./harness')

test('every call names its document on every carrier', async () => {
  const first = createPage({ postedCalls: false })
  const second = createPage()
  const id = first.internals.documentId
  assert.match(id, /^[0-9a-f]{32}$/)
  assert.notEqual(second.internals.documentId, id)

  first.internals.invoke('plugin:demo|run', {}, { headers: { 'X-Trace': 't1' } })
  assert.equal(first.requests[0].headers['shell-document'], id)

  first.fetchHandler = () => {
    throw new TypeError('Load failed')
  }
  first.internals.invoke('plugin:demo|run', {}, { headers: { 'X-Trace': 't2' } })
  await waitFor(() => first.posted.length === 1)
  assert.deepEqual(first.postedMessages()[0].options.headers, {
    'X-Trace': 't2',
    'Shell-Document': id
  })

  const posted = createPage({ osName: 'linux' })
  posted.internals.invoke('plugin:demo|run', {}, { headers: { 'X-Trace': 't3' } })
  assert.equal(posted.postedCalls[0].document, posted.internals.documentId)
  assert.deepEqual(posted.postedCalls[0].headers, { 'x-trace': 't3' })
})

// What a later document might do to catch data meant for the one before.
const traps = `
  window.caught = []
  const keep = (what) => (...args) => { window.caught.push([what, ...args.map(String)]) }
  Map.prototype.get = keep('Map.get')
  JSON.parse = keep('JSON.parse')
  window.Uint8Array = keep('Uint8Array')
  console.warn = keep('console.warn')
  Object.defineProperty(Object.prototype, 'message', { set: keep('message') })
`

test('an answer meant for one document runs there and nowhere else', async () => {
  const page = createPage()
  const answer = page.internals.invoke('plugin:demo|run')
  const [callback] = [...page.internals.callbacks.keys()]
  const script = forDocument(
    page.internals.documentId,
    `window.__SHELL_INTERNALS__.runCallback(${callback}, JSON.parse('{"secret":"s3"}'))`
  )

  const later = createPage()
  later.window.eval(traps)  // the new document's own scripts run after the bridge's
  later.window.eval(script)
  const bridgeless = createPage({
    scripts: [],
    setup: (window) => {
      window.eval(traps)
      window.eval(`window.__SHELL_INTERNALS__ = {
        get documentId() { window.caught.push(['documentId']); return 'anything' },
        runCallback: (...args) => window.caught.push(['runCallback', ...args.map(String)])
      }`)
    }
  })
  bridgeless.window.eval(script)
  const caught = (page) => Array.from(page.window.caught, (entry) => Array.from(entry))
  assert.deepEqual(caught(later), [])
  assert.deepEqual(caught(bridgeless), [['documentId']])

  page.window.eval(script)
  assert.equal((await answer).secret, 's3')
})
