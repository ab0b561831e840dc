'use strict'
// The window group's drag-region script: which presses move or maximize the
// window, and which are left to the page.

const test = require('node:test')
const assert = require('node:assert/strict')
const { createPage, ipcUrl } = require('./harness')

const html = `<!doctype html><html><body>
  <div id="deep" data-shell-drag-region="deep">
    <span id="deep-child">x</span>
    <button id="deep-button"><span id="deep-button-child">b</span></button>
    <button id="marked-button" data-shell-drag-region>b</button>
    <span id="editable" contenteditable="">e</span>
    <span id="not-editable" contenteditable="false">e</span>
    <span id="focusable" tabindex="0">t</span>
    <span id="not-focusable" tabindex="-1">t</span>
    <span id="role-button" role="button">r</span>
    <span id="role-heading" role="heading">r</span>
    <a id="link" href="#">l</a>
    <label id="label">l</label>
    <div id="opt-out" data-shell-drag-region="false"><span id="opt-out-child">x</span></div>
    <div id="unknown-value" data-shell-drag-region="maybe"><span id="unknown-child">x</span></div>
    <svg id="svg"><rect id="svg-rect" width="4" height="4"></rect></svg>
    <div id="shadow-host"></div>
  </div>
  <div id="shallow" data-shell-drag-region=""><span id="shallow-child">x</span></div>
  <div id="true-region" data-shell-drag-region="true"><span id="true-child">x</span></div>
  <div id="plain"><span id="plain-child">x</span></div>
</body></html>`

const startDragging = 'plugin:window|start_dragging'
const toggleMaximize = 'plugin:window|internal_toggle_maximize'

// [target, button, click count, command or null]
const presses = [
  ['deep', 0, 1, startDragging],
  ['deep-child', 0, 1, startDragging],
  ['deep-child', 0, 2, toggleMaximize],
  ['deep-child', 0, 3, null],
  ['deep-child', 1, 1, null],
  ['deep-child', 2, 1, null],
  ['deep-button', 0, 1, null],
  ['deep-button-child', 0, 1, null],
  ['marked-button', 0, 1, startDragging],
  ['editable', 0, 1, null],
  ['not-editable', 0, 1, startDragging],
  ['focusable', 0, 1, null],
  ['not-focusable', 0, 1, startDragging],
  ['role-button', 0, 1, null],
  ['role-heading', 0, 1, startDragging],
  ['link', 0, 1, null],
  ['label', 0, 1, null],
  ['opt-out', 0, 1, null],
  ['opt-out-child', 0, 1, null],
  ['unknown-value', 0, 1, startDragging],
  ['unknown-child', 0, 1, startDragging],
  ['svg-rect', 0, 1, startDragging],
  ['shadow-child', 0, 1, startDragging],
  ['shallow', 0, 1, startDragging],
  ['shallow', 0, 2, toggleMaximize],
  ['shallow-child', 0, 1, null],
  ['true-region', 0, 1, startDragging],
  ['true-child', 0, 1, null],
  ['plain-child', 0, 1, null]
]

function pageWithRegions() {
  const page = createPage({ html })
  const host = page.window.document.getElementById('shadow-host')
  const shadow = host.attachShadow({ mode: 'open' })
  shadow.innerHTML = '<span id="shadow-child">s</span>'
  return page
}

function press(page, id, button, detail) {
  const document = page.window.document
  const target =
    document.getElementById(id) ||
    document.getElementById('shadow-host').shadowRoot.getElementById(id)
  const event = new page.window.MouseEvent('mousedown', {
    button,
    detail,
    bubbles: true,
    composed: true,
    cancelable: true
  })
  target.dispatchEvent(event)
  return event
}

test('the drag-region rule decides which presses move the window', () => {
  const page = pageWithRegions()
  for (const [id, button, detail, command] of presses) {
    page.requests.length = 0
    const event = press(page, id, button, detail)
    const what = `${id}, button ${button}, count ${detail}`
    if (command === null) {
      assert.equal(page.requests.length, 0, what)
      assert.equal(event.defaultPrevented, false, what)
    } else {
      assert.equal(page.requests.length, 1, what)
      assert.equal(page.requests[0].url, ipcUrl(command), what)
      assert.equal(page.requests[0].body, '{}', what)
      assert.equal(event.defaultPrevented, true, what)
    }
  }
})

test('a handled press stops other mousedown listeners on the document', () => {
  const page = pageWithRegions()
  const reached = []
  page.window.document.addEventListener('mousedown', (event) => reached.push(event.target.id))
  press(page, 'deep-child', 0, 1)
  press(page, 'plain-child', 0, 1)
  assert.deepEqual(reached, ['plain-child'])
})

test('a refused drag call is swallowed', async () => {
  const page = pageWithRegions()
  page.fetchHandler = () =>
    new Response('"Command plugin:window|start_dragging not allowed by ACL"', {
      headers: { 'Content-Type': 'application/json', 'Shell-Response': 'error' }
    })
  press(page, 'deep-child', 0, 1)
  await new Promise((resolve) => setTimeout(resolve, 20))
  assert.equal(page.internals.callbacks.size, 0)
  assert.deepEqual(page.logs.error, [])
  assert.deepEqual(page.logs.jsdomErrors, [])
})
