'use strict'
// The opener group's link-click script and the opener namespace of the
// public API: which clicks leave the web view for the desktop's handler, and
// what the namespace sends.

const test = require('node:test')
const assert = require('node:assert/strict')
const { createPage, renderScripts, okResponse, waitFor, commandOf, sentCalls } = require('./harness')

const openUrl = 'plugin:opener|open_url'

const html = `<!doctype html><html><body>
  <a id="blank" href="HTTPS://Example.COM" target="_blank">new window</a>
  <a id="blank-path" href="https://example.com/a b?q=1#top" target="_blank">path</a>
  <a id="plain" href="https://example.com/page">same window</a>
  <a id="mail" href="mailto:someone@example.com" target="_blank">mail</a>
  <a id="phone" href="tel:+15551234" target="_blank">phone</a>
  <a id="ftp" href="ftp://example.com/file" target="_blank">ftp</a>
  <a id="relative" href="/other.html" target="_blank">relative</a>
  <a id="no-href" target="_blank">no href</a>
  <a id="self" href="https://example.com/" target="_self">self</a>
  <a id="with-child" href="http://example.com" target="_blank"><span id="child">inner</span></a>
  <a id="prevented" href="https://example.com/" target="_blank">prevented</a>
  <span id="outside">not a link</span>
  <div id="shadow-host"></div>
</body></html>`

// A local page: relative links resolve onto the launcher's own scheme.
function linkPage() {
  const page = createPage({ html, url: 'shell://localhost/index.html' })
  const document = page.window.document
  const shadow = document.getElementById('shadow-host').attachShadow({ mode: 'open' })
  shadow.innerHTML =
    '<a id="shadow-link" href="https://shadow.example" target="_blank"><b id="shadow-child">s</b></a>'
  document.getElementById('prevented').addEventListener('click', (event) => event.preventDefault())
  return page
}

function element(page, id) {
  const document = page.window.document
  return (
    document.getElementById(id) || document.getElementById('shadow-host').shadowRoot.getElementById(id)
  )
}

function click(page, id, init = {}) {
  const event = new page.window.MouseEvent('click', {
    bubbles: true,
    cancelable: true,
    composed: true,
    button: 0,
    ...init
  })
  element(page, id).dispatchEvent(event)
  return event
}

// The links sent to open_url so far.
function openedLinks(page) {
  return page.requests
    .filter((request) => commandOf(request.url) === openUrl)
    .map((request) => JSON.parse(request.body))
}

// [element, click modifiers, link sent or null]
const clicks = [
  ['blank', {}, 'https://example.com/'],
  ['blank-path', {}, 'https://example.com/a%20b?q=1#top'],
  ['plain', {}, null],
  ['plain', { ctrlKey: true }, 'https://example.com/page'],
  ['plain', { shiftKey: true }, 'https://example.com/page'],
  ['blank', { altKey: true }, null],
  ['blank', { metaKey: true }, null],
  ['plain', { ctrlKey: true, altKey: true }, null],
  ['blank', { button: 1 }, null],
  ['blank', { button: 2 }, null],
  ['mail', {}, 'mailto:someone@example.com'],
  ['phone', {}, 'tel:+15551234'],
  ['ftp', {}, null],
  ['relative', {}, null],
  ['relative', { ctrlKey: true }, null],
  ['no-href', {}, null],
  ['self', {}, null],
  ['self', { shiftKey: true }, 'https://example.com/'],
  ['child', {}, 'http://example.com/'],
  ['shadow-child', {}, 'https://shadow.example/'],
  ['shadow-link', {}, 'https://shadow.example/'],
  ['prevented', {}, null],
  ['outside', { ctrlKey: true }, null]
]

test('qualifying link clicks go to open_url with the normalised link, others are left alone', () => {
  const page = linkPage()
  for (const [id, init, link] of clicks) {
    page.requests.length = 0
    const event = click(page, id, init)
    const what = `${id} ${JSON.stringify(init)}`
    if (link === null) {
      assert.deepEqual(openedLinks(page), [], what)
      if (id !== 'prevented') assert.equal(event.defaultPrevented, false, what)
    } else {
      assert.deepEqual(openedLinks(page), [{ url: link }], what)
      assert.equal(event.defaultPrevented, true, what)
    }
  }
})

test('handlers on the link run first, and a click they cancel stays with them', () => {
  const page = linkPage()
  const seen = []
  element(page, 'blank').addEventListener('click', (event) => {
    seen.push(event.defaultPrevented)
  })
  click(page, 'blank')
  assert.deepEqual(seen, [false])
  assert.equal(openedLinks(page).length, 1)

  // A page that stops the click on its way up keeps it from the script.
  page.requests.length = 0
  page.window.document.body.addEventListener('click', (event) => event.stopPropagation())
  assert.equal(click(page, 'blank').defaultPrevented, false)
  assert.deepEqual(openedLinks(page), [])
})

test('the click does not wait for the answer, and a refusal is swallowed', async () => {
  const page = linkPage()
  let answer
  page.fetchHandler = () =>
    new Promise((resolve) => {
      answer = resolve
    })
  assert.equal(click(page, 'blank').defaultPrevented, true)
  assert.equal(openedLinks(page).length, 1)
  answer(
    new Response(JSON.stringify('Command plugin:opener|open_url not allowed by ACL'), {
      headers: { 'Content-Type': 'application/json', 'Shell-Response': 'error' }
    })
  )
  await waitFor(() => page.internals.callbacks.size === 0, 'the answer')
  assert.deepEqual(page.logs.error, [])
  assert.deepEqual(page.logs.jsdomErrors, [])
})

test('the link-click script runs before the window group script and the public API', () => {
  const names = renderScripts().map(({ name }) => name)
  const opener = names.indexOf('group:opener')
  assert.ok(opener > names.indexOf('core'))
  assert.ok(opener < names.indexOf('group:window'))
  assert.deepEqual(names.slice(-2), ['api:0', 'api:1'])
})

// ---- the opener namespace ----

const calls = sentCalls

test('__SHELL__.opener sends its commands with their argument objects', async () => {
  const page = createPage()
  const opener = page.window.__SHELL__.opener
  assert.equal(opener, page.window.__SHELL_PLUGIN_OPENER__)
  assert.deepEqual(Object.keys(opener).sort(), ['openPath', 'openUrl', 'revealItemInDir'])
  assert.equal(Object.isFrozen(opener), true)

  page.fetchHandler = () => okResponse(null)
  assert.equal(await opener.openUrl('https://example.com/'), undefined)
  await opener.openUrl('https://example.com/', 'firefox')
  await opener.openUrl(new page.window.URL('HTTPS://EXAMPLE.COM'))
  await opener.openPath('/tmp/a.txt')
  await opener.openPath('/tmp/a.txt', 'gimp')
  await opener.revealItemInDir('/tmp/a.txt')
  await opener.revealItemInDir(['/tmp/a.txt', '/tmp/b.txt'])
  assert.deepEqual(calls(page), [
    ['plugin:opener|open_url', { url: 'https://example.com/' }],
    ['plugin:opener|open_url', { url: 'https://example.com/', with: 'firefox' }],
    ['plugin:opener|open_url', { url: 'https://example.com/' }],
    ['plugin:opener|open_path', { path: '/tmp/a.txt' }],
    ['plugin:opener|open_path', { path: '/tmp/a.txt', with: 'gimp' }],
    ['plugin:opener|reveal_item_in_dir', { paths: ['/tmp/a.txt'] }],
    ['plugin:opener|reveal_item_in_dir', { paths: ['/tmp/a.txt', '/tmp/b.txt'] }]
  ])
})

test('a refused call rejects with the core text', async () => {
  const page = createPage()
  page.fetchHandler = () =>
    new Response(JSON.stringify('Not allowed to open url file:///etc/passwd'), {
      headers: { 'Content-Type': 'application/json', 'Shell-Response': 'error' }
    })
  await assert.rejects(page.window.__SHELL__.opener.openUrl('file:///etc/passwd'), (reason) => {
    assert.equal(reason, 'Not allowed to open url file:///etc/passwd')
    return true
  })
})

test('the opener namespace joins __SHELL__ only where __SHELL__ exists', () => {
  const withoutApi = renderScripts().filter(({ name }) => name !== 'api:0')
  const page = createPage({ scripts: withoutApi })
  assert.equal(page.window.__SHELL__, undefined)
  assert.equal(typeof page.window.__SHELL_PLUGIN_OPENER__.openUrl, 'function')
})
