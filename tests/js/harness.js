'use strict'
// Loads the page scripts into a jsdom page the way the core assembles them,
// with fakes for the two carriers: fetch (the ipc scheme) and the web view's
// script message handler (window.webkit.messageHandlers.ipc).

const fs = require('node:fs')
const path = require('node:path')
const { JSDOM, VirtualConsole } = require('jsdom')

const scriptsDir = path.join(__dirname, '..', '..', 'bridge', 'scripts')

// The placeholders of each script, as the core fills them.
const placeholders = {
  'base.js': [],
  'invoke.js': ['invoke_key', 'os_name', 'fetch_channel_data_command'],
  'metadata.js': ['window_label', 'webview_label'],
  'freeze_prototype.js': [],
  'pattern.js': ['pattern'],
  'ipc_dispatcher.js': [],
  'core.js': ['os_name', 'protocol_scheme'],
  'listeners.js': [],
  'drag_region.js': [],
  'api_global.js': [],
  'ipc_global.js': []
}

const testInvokeKey = 'Hk7=x.Q2]rT9@z5&aB#1'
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

// Labels are written as JSON string literals.
function jsonStringLiteral(text) {
  return JSON.stringify(text)
}

function placeholderNames(text) {
  return [...new Set([...text.matchAll(/__TEMPLATE_(\w+?)__/g)].map((match) => match[1]))]
}

// Plain text replacement, as the core does it. Every placeholder of the
// script must be given and every value must be used.
function fillTemplate(text, values) {
  let filled = text
  for (const [name, expression] of Object.entries(values)) {
    const placeholder = `__TEMPLATE_${name}__`
    if (!filled.includes(placeholder)) {
      throw new Error(`no placeholder ${placeholder}`)
    }
    filled = filled.split(placeholder).join(expression)
  }
  const left = placeholderNames(filled)
  if (left.length > 0) {
    throw new Error(`placeholders left unfilled: ${left.join(', ')}`)
  }
  return filled
}

function wrapInFunction(text) {
  return `(function () {\n${text}\n})()`
}

// The start-up script list of one web view, in execution order.
function renderScripts(options = {}) {
  const {
    osName = 'linux',
    protocolScheme = 'http',
    invokeKey = testInvokeKey,
    windowLabel = 'main',
    webviewLabel = 'main',
    pattern = { pattern: 'brownfield' },
    freezePrototype = false,
    dispatcher = true,
    groupScripts = ['drag_region.js'],
    apiScripts = ['api_global.js']
  } = options

  const base = readScript('base.js')
  const invoke = fillTemplate(readScript('invoke.js'), {
    invoke_key: jsonParseExpression(invokeKey),
    os_name: jsonParseExpression(osName),
    fetch_channel_data_command: jsonParseExpression(fetchChannelDataCommand)
  })
  const metadata = fillTemplate(readScript('metadata.js'), {
    window_label: jsonStringLiteral(windowLabel),
    webview_label: jsonStringLiteral(webviewLabel)
  })

  const bundleParts = []
  if (freezePrototype) {
    bundleParts.push(readScript('freeze_prototype.js'))
  }
  bundleParts.push(
    fillTemplate(readScript('pattern.js'), { pattern: jsonParseExpression(pattern) }),
    dispatcher ? readScript('ipc_dispatcher.js') : '',
    fillTemplate(readScript('core.js'), {
      os_name: jsonParseExpression(osName),
      protocol_scheme: jsonParseExpression(protocolScheme)
    }),
    readScript('listeners.js')
  )
  const coreBundle = wrapInFunction(bundleParts.join('\n'))

  return [
    { name: 'base.js', source: base },
    { name: 'invoke.js', source: invoke },
    { name: 'metadata.js', source: metadata },
    { name: 'core bundle', source: coreBundle },
    ...groupScripts.map((name) => ({ name, source: wrapInFunction(readScript(name)) })),
    ...apiScripts.map((name) => ({ name, source: readScript(name) }))
  ]
}

function okResponse(value) {
  return new Response(JSON.stringify(value), {
    headers: { 'Content-Type': 'application/json', 'Shell-Response': 'ok' }
  })
}

// Creates a page with the web view's ipc global and the bridge scripts.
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
    url: 'https://game.example/QUILLMAR.html?mp=1',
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
  window.webkit = {
    messageHandlers: {
      ipc: {
        postMessage(text) {
          page.posted.push(text)
        }
      }
    }
  }

  if (options.setup) {
    options.setup(window)
  }
  window.eval(readScript('ipc_global.js'))
  const scripts = options.scripts || renderScripts(options)
  for (const script of scripts) {
    window.eval(script.source)
  }

  page.internals = window.__SHELL_INTERNALS__
  page.postedMessages = () => page.posted.map((text) => JSON.parse(text))
  return page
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
  fillTemplate,
  renderScripts,
  createPage,
  okResponse,
  errorNameOf,
  bytesOf,
  waitFor
}
