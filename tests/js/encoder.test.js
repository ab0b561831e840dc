'use strict'
// The payload encoder: bytes travel as raw bodies on the ipc scheme (even
// where other calls are posted with a reply), every other value as JSON with Maps, byte arrays and self-serialising objects
// turned into plain JSON values. On the message channel everything is JSON.

const test = require('node:test')
const assert = require('node:assert/strict')
const { createPage, bytesOf, waitFor } = require('./harness')

// Payloads are built inside the page so that they come from its realm.
const jsonCases = [
  ['plain object', '({ a: 1, b: [true, null] })', '{"a":1,"b":[true,null]}'],
  ['null', 'null', 'null'],
  ['string', '"text"', '"text"'],
  ['Map, nested', 'new Map([["k", 1], ["m", new Map([["n", 2]])]])', '{"k":1,"m":{"n":2}}'],
  ['Uint8Array member', '({ bytes: new Uint8Array([0, 2, 255]) })', '{"bytes":[0,2,255]}'],
  ['ArrayBuffer member', '({ buffer: new Uint8Array([7, 8]).buffer })', '{"buffer":[7,8]}'],
  [
    'object with its own wire form',
    '({ handler: { __SHELL_TO_IPC_KEY__() { return "__CHANNEL__:5" } } })',
    '{"handler":"__CHANNEL__:5"}'
  ],
  [
    'wire form returning an object',
    '({ r: { __SHELL_TO_IPC_KEY__() { return { rid: new Map([["x", 1]]) } } } })',
    '{"r":{"rid":{"x":1}}}'
  ],
  ['array with a number above 255', '[1, 256]', '[1,256]'],
  ['array with text', '["a", 1]', '["a",1]']
]

// [name, payload expression, bytes on the ipc scheme, payload on the message channel]
const byteCases = [
  ['Uint8Array', 'new Uint8Array([1, 2, 3])', [1, 2, 3], [1, 2, 3]],
  ['part of a Uint8Array', 'new Uint8Array([9, 1, 2, 9]).subarray(1, 3)', [1, 2], [1, 2]],
  ['ArrayBuffer', 'new Uint8Array([4, 5]).buffer', [4, 5], [4, 5]],
  ['Uint16Array', 'new Uint16Array([1, 513])', [1, 0, 1, 2], [1, 0, 1, 2]],
  ['DataView', 'new DataView(new Uint8Array([6, 7, 8]).buffer, 1)', [7, 8], [7, 8]],
  ['array of bytes', '[0, 128, 255]', [0, 128, 255], [0, 128, 255]],
  ['empty array', '[]', [], []]
]

// Sends a call whose payload is built in the page by `expression`.
function send(page, expression) {
  const payload = page.window.eval(expression)
  page.internals.postMessage({ cmd: 'plugin:demo|run', callback: 1, error: 2, payload })
  return payload
}

test('JSON payloads on the ipc scheme and in a posted call', () => {
  const page = createPage({ postedCalls: false })
  const posted = createPage({ osName: 'linux' })
  for (const [name, expression, json] of jsonCases) {
    page.requests.length = 0
    send(page, expression)
    assert.equal(page.requests[0].headers['content-type'], 'application/json', name)
    assert.equal(page.requests[0].body, json, name)
    send(posted, expression)
    assert.equal(posted.postedCalls.at(-1).payload, json, name)
  }
})

test('byte payloads on the ipc scheme are raw octet-stream bodies', () => {
  const page = createPage({ osName: 'linux' })
  for (const [name, expression, bytes] of byteCases) {
    page.requests.length = 0
    const payload = send(page, expression)
    const request = page.requests[0]
    assert.equal(request.headers['content-type'], 'application/octet-stream', name)
    assert.deepEqual(bytesOf(request.body), bytes, name)
    if (!Array.isArray(payload)) {
      assert.equal(request.body, payload, `${name} is passed unchanged`)
    }
  }
})

test('on the message channel payloads are JSON and bytes become arrays of numbers', async () => {
  const page = createPage({ postedCalls: false })
  page.fetchHandler = () => {
    throw new TypeError('scheme blocked')
  }
  const cases = [
    ...jsonCases.map(([name, expression, json]) => [name, expression, JSON.parse(json)]),
    ...byteCases.map(([name, expression, , fallback]) => [name, expression, fallback])
  ]
  for (const [name, expression, expected] of cases) {
    page.posted.length = 0
    send(page, expression)
    await waitFor(() => page.posted.length === 1, name)
    assert.deepEqual(page.postedMessages()[0].payload, expected, name)
  }
})
