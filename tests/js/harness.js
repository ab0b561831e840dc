'use strict'
// Loads into a jsdom page the start-up scripts that the core itself assembles
// (tests/tools/page_scripts_dump prints them), with fakes for the carriers:
// fetch (the ipc scheme), the web view's message relay, which takes the texts
// that window.ipc dispatches as events on the document, and on Linux the
// handler of calls posted with a reply.

const fs = require('node:fs')
const path = require('node:path')
const { execFileSync } = require('node:child_process')
const { JSDOM, VirtualConsole } = require('jsdom')

const root = path.join(__dirname, '..', '..')
const scriptsDir = path.join(root, 'bridge', 'scripts')
const toolsDir = path.join(root, 'build', 'dev', 'tests', 'tools')
const dumpTool = process.env.QUILLMAR_PAGE_SCRIPTS_DUMP || path.join(toolsDir, 'page_scripts_dump')
const eventScriptTool = process.env.QUILLMAR_EVENT_SCRIPT || path.join(toolsDir, 'event_script')

// The placeholders of each script file, as the core fills them.
const placeholders = {
  'base.js': [],
  'invoke.js': ['invoke_key', 'os_name', 'fetch_channel_data_command', 'posted_call_limit'],
  'metadata.js': ['window_label', 'webview_label'],
  'freeze_prototype.js': [],
  'pattern.js': ['pattern'],
  'ipc_dispatcher.js': [],
  'core.js': ['os_name', 'protocol_scheme'],
  'listeners.js': [],
  'drag_region.js': [],
  'link_click.js': [],
  'opener_api.js': [],
  'event_internals.js': [],
  'event_listen.js': ['event', 'event_id', 'target', 'handler_id'],
  'event_delivery.js': ['event', 'payload', 'ids'],
  'path_constants.js': ['sep', 'delimiter'],
  'ipc_global.js': []
}

const testInvokeKey = 'Hk7=x.Q2]rT9@z5&aB#1'
// The system whose scripts the pages get unless a test names one: npm test runs every suite
// once with the Linux scripts and once with the Windows ones (QUILLMAR_PAGE_OS=windows).
const pageOs = process.env.QUILLMAR_PAGE_OS || 'linux'
const fetchChannelDataCommand = 'plugin:__SHELL_CHANNEL__|fetch'

function readScript(name) {
  return fs.readFileSync(path.join(scriptsDir, name), 'utf8')
}

// Data is written as JSON.parse('<json>') with backslash and single quote
// escaped, so that any JSON text survives inside the single quotes.
function jsonParseExpression(value) {
  const json = JSON.stringify(value)
  return `JSON.parse('${json.replace(/\\/g, '\\\\').replace(/'/g, "\\'")}')`
}

function placeholderNames(text) {
  return [...new Set([...text.matchAll(/__TEMPLATE_(\w+?)__/g)].map((match) => match[1]))]
}

const dumps = new Map()

// The start-up script list of the main window as the core assembles it, in
// execution order: [{ name, source }], named ipc_global, base, invoke,
// metadata, core, group:<name> for each group script, api:<n> for the
// public API scripts.
function coreScripts({ invokeKey, osName, protocolScheme, windowLabel, webviewLabel, freezePrototype }) {
  const args = ['--key', invokeKey, '--os', osName]
  if (protocolScheme === 'https') args.push('--https')
  if (freezePrototype) args.push('--freeze-prototype')
  if (windowLabel !== undefined) args.push('--window-label', windowLabel)
  if (webviewLabel !== undefined) args.push('--webview-label', webviewLabel)
  const cacheKey = JSON.stringify(args)
  if (!dumps.has(cacheKey)) {
    if (!fs.existsSync(dumpTool)) {
      throw new Error(`${dumpTool} is missing: build the dev preset first ` +
        '(cmake --preset dev && cmake --build build/dev --target page_scripts_dump)')
    }
    const out = execFileSync(dumpTool, args, { encoding: 'utf8', maxBuffer: 64 << 20 })
    dumps.set(cacheKey, JSON.parse(out))
  }
  return dumps.get(cacheKey).scripts
}

// The test the core puts in front of a script meant for one document, as
// the core writes it (run_in_page).
function forDocument(documentId, script) {
  coreScripts({ invokeKey: testInvokeKey, osName: 'linux', protocolScheme: 'http' })
  const { documentGuard } = dumps.values().next().value
  return documentGuard.replace('@DOCUMENT@', () => documentId).replace('@SCRIPT@', () => script)
}

// The scripts a page runs, from the core. Two options change the shipped
// text for states the core never produces: `pattern` replaces the pattern
// object, `dispatcher: false` leaves the dispatcher out of the core bundle
// (calls then wait in the invoke queue).
function renderScripts(options = {}) {
  const {
    osName = pageOs,
    protocolScheme = 'http',
    invokeKey = testInvokeKey,
    windowLabel,
    webviewLabel,
    pattern,
    freezePrototype = false,
    dispatcher = true
  } = options
  return coreScripts({ invokeKey, osName, protocolScheme, windowLabel, webviewLabel, freezePrototype })
    .map(({ name, source }) => {
      if (name !== 'core') return { name, source }
      let text = source
      if (pattern !== undefined) {
        const shipped = jsonParseExpression({ pattern: 'brownfield' })
        if (!text.includes(shipped)) throw new Error('the core bundle has no pattern object')
        text = text.replace(shipped, () => jsonParseExpression(pattern))
      }
      if (!dispatcher) {
        const shipped = readScript('ipc_dispatcher.js')
        if (!text.includes(shipped)) throw new Error('the core bundle has no dispatcher')
        text = text.replace(shipped, () => '')
      }
      return { name, source: text }
    })
}

// One script of the shipped list, by name.
function shippedScript(name, options = {}) {
  const found = renderScripts(options).find((script) => script.name === name)
  if (!found) throw new Error(`no shipped script named ${name}`)
  return found.source
}

// The scripts the core runs in a page for events, as it builds them
// (tests/tools/event_script prints them).
const eventScripts = new Map()
function eventScript(args) {
  const key = JSON.stringify(args)
  if (!eventScripts.has(key)) {
    if (!fs.existsSync(eventScriptTool)) {
      throw new Error(`${eventScriptTool} is missing: build the dev preset first ` +
        '(cmake --build build/dev --target event_script)')
    }
    eventScripts.set(key, execFileSync(eventScriptTool, args.map(String), { encoding: 'utf8' }))
  }
  return eventScripts.get(key)
}

function listenScript(event, eventId, target, handlerId) {
  return eventScript(['listen', event, eventId, JSON.stringify(target), handlerId])
}

function deliveryScript(event, payload, ids) {
  return eventScript(['deliver', event, JSON.stringify(payload === undefined ? null : payload),
    JSON.stringify(ids)])
}

// Plays the core for a page: answers every call from `answers` (a value by
// command name, a function of the arguments, or an Error to refuse it) and
// otherwise keeps the event group's books as the core does: a listen runs the
// listen script in the page before it answers the new id, unlisten forgets
// it; anything else answers null. `deliver` runs the
// delivery script for every listener of an event the core still knows, or for
// the ids given.
function fakeCore(page, answers = {}) {
  const core = { calls: [], listeners: [], nextEventId: 0 }
  page.fetchHandler = async (request) => {
    const cmd = commandOf(request.url)
    const args = request.body ? JSON.parse(request.body) : null
    core.calls.push([cmd, args])
    if (cmd in answers) {
      const answer = answers[cmd]
      const value = typeof answer === 'function' ? await answer(args) : answer
      if (value instanceof Error) {
        return new Response(JSON.stringify(value.message), {
          headers: { 'Content-Type': 'application/json', 'Shell-Response': 'error' }
        })
      }
      return okResponse(value)
    }
    if (cmd === 'plugin:event|listen') {
      const id = core.nextEventId++
      page.window.eval(listenScript(args.event, id, args.target, args.handler))
      core.listeners.push({ id, event: args.event, target: args.target })
      return okResponse(id)
    }
    if (cmd === 'plugin:event|unlisten') {
      core.listeners = core.listeners.filter((l) => !(l.event === args.event && l.id === args.eventId))
      return okResponse(null)
    }
    return okResponse(null)
  }
  core.deliver = (event, payload, ids) => {
    const named = ids || core.listeners.filter((l) => l.event === event).map((l) => l.id)
    page.window.eval(deliveryScript(event, payload, named))
  }
  core.commands = () => core.calls.map(([cmd]) => cmd)
  return core
}

function okResponse(value) {
  return new Response(JSON.stringify(value), {
    headers: { 'Content-Type': 'application/json', 'Shell-Response': 'ok' }
  })
}

// Creates a page with the web view's ipc global and the bridge scripts.
// `url` is the page's address (default: the game page);
// `scripts` replaces the rendered list when a test needs another order;
// `setup(window)` runs before any script; `dispatcher: false` leaves the
// dispatcher out of the core bundle (calls then wait in the invoke queue).
function createPage(options = {}) {
  const logs = { warn: [], error: [], jsdomErrors: [] }
  const virtualConsole = new VirtualConsole()
  virtualConsole.on('warn', (...args) => logs.warn.push(args))
  virtualConsole.on('error', (...args) => logs.error.push(args))
  virtualConsole.on('jsdomError', (error) => logs.jsdomErrors.push(error))

  const dom = new JSDOM(options.html || '<!doctype html><html><body></body></html>', {
    url: options.url || 'https://game.example/QUILLMAR.html?mp=1',
    runScripts: 'outside-only',
    virtualConsole
  })
  const window = dom.window

  const page = {
    dom,
    window,
    logs,
    requests: [],
    posted: [],
    // Answers a request on the ipc scheme: return a Response, or throw (or
    // reject) to make the request fail.
    fetchHandler: () => okResponse(null)
  }

  window.fetch = async (url, init) => {
    const request = {
      url,
      method: init.method,
      headers: Object.fromEntries(new Headers(init.headers).entries()),
      body: init.body
    }
    page.requests.push(request)
    return page.fetchHandler(request)
  }
  // The web view's relay runs in its own script world; page code cannot
  // reach it, only the event on the document.
  window.document.addEventListener('__SHELL_IPC_MESSAGE__', (event) => {
    page.posted.push(event.detail)
  })
  if ((options.osName || pageOs) === 'linux' && options.postedCalls !== false) {
    relayPostedCalls(page, options.osName || pageOs, options.relayAfterBridge)
  }

  if (options.setup) {
    options.setup(window)
  }
  const scripts = options.scripts || renderScripts(options)
  for (const script of scripts) {
    window.eval(script.source)
  }
  if (options.relayAfterBridge) page.startRelay()

  page.internals = window.__SHELL_INTERNALS__
  page.postedMessages = () => page.posted.map((text) => JSON.parse(text))
  return page
}

// A posted call's text read as the core reads it: the ids, the command, the
// key, the document, the caller's own headers and the payload's JSON text.
function readPostedCall(text) {
  const [head, document, headers, ...rest] = text.split('\n')
  const [callback, error, command, ...key] = head.split(' ')
  return {
    callback: Number(callback),
    error: Number(error),
    cmd: decodeURIComponent(command),
    key: key.join(' '),
    document,
    headers: headers ? JSON.parse(headers) : {},
    payload: rest.join('\n')
  }
}

// Plays the web view's side of calls posted with a reply: the relay, which
// registers the document's origin under a token and hands the token to the
// bridge (offered at once and on request, as the relay runs before or after
// the bridge: `relayAfterBridge` makes the page call `page.startRelay()`
// after its scripts), and the page world's `invoke` handler with the core
// behind it. The call is handed to `fetchHandler` as the request the scheme
// would have carried (marked `carrier: 'posted call'`), and its response
// goes back as the core's reply text: "<id>:j<JSON>" or "<id>:t<text>". An
// answer in bytes reaches the callback directly, as the core's callback
// message would bring it. A call with another token, or whose handler
// throws, is dropped, as the core drops one with a wrong key: its promise
// rejects.
function relayPostedCalls(page, osName, relayAfterBridge) {
  const { window } = page
  const { document } = window
  page.postedCalls = []
  page.callToken = 'a1b2c3d4e5f60718293a4b5c6d7e8f90'
  const offer = () =>
    !document.dispatchEvent(
      new window.CustomEvent('__SHELL_IPC_CALL_TOKEN__', { detail: page.callToken, cancelable: true })
    )
  page.startRelay = () => {
    if (offer()) return
    const requested = () => {
      if (offer()) document.removeEventListener('__SHELL_IPC_CALL_TOKEN_REQUEST__', requested)
    }
    document.addEventListener('__SHELL_IPC_CALL_TOKEN_REQUEST__', requested)
  }
  if (!relayAfterBridge) page.startRelay()

  const invoke = {
    postMessage(text) {
      const at = String(text).indexOf('\n')
      if (at < 0 || text.slice(0, at) !== page.callToken) {
        return window.Promise.reject(new window.Error('no answer'))
      }
      return window.Promise.resolve(answerPostedCall(page, osName, text.slice(at + 1)))
    }
  }
  Object.defineProperty(window, 'webkit', { value: { messageHandlers: { invoke } } })
}

async function answerPostedCall(page, osName, text) {
  const call = readPostedCall(text)
  page.postedCalls.push(call)
  const headers = {}
  for (const [name, value] of Object.entries(call.headers)) {
    headers[name.toLowerCase()] = value
  }
  Object.assign(headers, {
    'content-type': 'application/json',
    'shell-callback': String(call.callback),
    'shell-error': String(call.error),
    'shell-invoke-key': call.key,
    'shell-document': call.document
  })
  const request = {
    carrier: 'posted call',
    url: ipcUrl(call.cmd, osName),
    method: 'POST',
    headers,
    body: call.payload
  }
  page.requests.push(request)
  const response = await page.fetchHandler(request)
  const ok = response.headers.get('Shell-Response') === 'ok'
  const id = ok ? call.callback : call.error
  const type = (response.headers.get('Content-Type') || '').split(',')[0]
  if (type !== 'application/json' && type !== 'text/plain') {
    const bytes = await response.arrayBuffer()
    page.window.__SHELL_INTERNALS__.runCallback(id, bytes)
    return ''
  }
  const kind = type === 'application/json' ? 'j' : 't'
  return `${id}:${kind}${await response.text()}`
}

// Runs `body` as strict-mode page code; answers the name of the error it
// threw, or null.
function errorNameOf(page, body) {
  try {
    page.window.eval(`(function () { 'use strict'; ${body} })()`)
    return null
  } catch (error) {
    return error.name
  }
}

// The bytes of an ArrayBuffer or a view of any realm.
function bytesOf(data) {
  if (ArrayBuffer.isView(data)) {
    return Array.from(new Uint8Array(data.buffer, data.byteOffset, data.byteLength))
  }
  if (Object.prototype.toString.call(data) === '[object ArrayBuffer]') {
    return Array.from(new Uint8Array(data))
  }
  throw new Error(`not bytes: ${data}`)
}

// The command a request on the ipc carrier names: the path of ipc://localhost/<cmd>
// (Linux) or http://ipc.localhost/<cmd> (Windows), decoded.
function commandOf(url) {
  return decodeURIComponent(new URL(url).pathname.slice(1))
}

// The address a call to `cmd` goes to with the default system's scripts.
function ipcUrl(cmd, osName = pageOs) {
  const path = encodeURIComponent(cmd)
  return osName === 'windows' ? `http://ipc.localhost/${path}` : `ipc://localhost/${path}`
}

// The command and JSON body of every request the page has sent.
function sentCalls(page) {
  return page.requests.map((request) => [
    commandOf(request.url),
    JSON.parse(request.body)
  ])
}

// Resolves once `predicate` holds, polling between macrotasks.
async function waitFor(predicate, what = 'condition') {
  for (let attempt = 0; attempt < 500; attempt += 1) {
    if (predicate()) {
      return
    }
    await new Promise((resolve) => setTimeout(resolve, 2))
  }
  throw new Error(`timed out waiting for ${what}`)
}

module.exports = {
  placeholders,
  testInvokeKey,
  fetchChannelDataCommand,
  readScript,
  placeholderNames,
  jsonParseExpression,
  renderScripts,
  shippedScript,
  forDocument,
  createPage,
  okResponse,
  listenScript,
  deliveryScript,
  fakeCore,
  commandOf,
  ipcUrl,
  pageOs,
  errorNameOf,
  bytesOf,
  sentCalls,
  waitFor
}
