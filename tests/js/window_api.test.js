'use strict'
// The window, webview, webviewWindow, dpi and mocks namespaces of the public
// API: the command and argument object each wrapper sends, the classes that
// wrap the answers, and the events of window and web view objects.

const test = require('node:test')
const assert = require('node:assert/strict')
const { createPage, fakeCore, shippedScript, errorNameOf, waitFor } = require('./harness')

function plain(value) {
  return JSON.parse(JSON.stringify(value))
}

const monitor = {
  name: 'SIM-1',
  size: { width: 1920, height: 1080 },
  position: { x: 0, y: 0 },
  workArea: { position: { x: 0, y: 40 }, size: { width: 1920, height: 1040 } },
  scaleFactor: 1.5
}

test('each namespace has its members', () => {
  const page = createPage()
  const api = page.window.__SHELL__
  const members = {
    dpi: ['LogicalPosition', 'LogicalSize', 'PhysicalPosition', 'PhysicalSize', 'Position', 'Size'],
    event: ['ShellEvent', 'emit', 'emitTo', 'listen', 'once'],
    window: [
      'CloseRequestedEvent', 'Effect', 'EffectState', 'LogicalPosition', 'LogicalSize',
      'PhysicalPosition', 'PhysicalSize', 'ProgressBarStatus', 'UserAttentionType', 'Window',
      'availableMonitors', 'currentMonitor', 'cursorPosition', 'getAllWindows', 'getCurrentWindow',
      'monitorFromPoint', 'primaryMonitor'
    ],
    webview: ['Webview', 'getAllWebviews', 'getCurrentWebview'],
    webviewWindow: ['WebviewWindow', 'getAllWebviewWindows', 'getCurrentWebviewWindow'],
    mocks: ['clearMocks', 'mockConvertFileSrc', 'mockIPC', 'mockWindows']
  }
  for (const [name, expected] of Object.entries(members)) {
    assert.deepEqual(Object.keys(api[name]).sort(), expected.sort(), name)
    assert.equal(Object.isFrozen(api[name]), true, name)
  }
  assert.equal(api.window.PhysicalSize, api.dpi.PhysicalSize)
  assert.equal(errorNameOf(page, 'window.__SHELL__.window.Window = null'), 'TypeError')
})

// [call on the current window, command, arguments]
const windowCalls = [
  [(w) => w.scaleFactor(), 'scale_factor', {}],
  [(w) => w.isFullscreen(), 'is_fullscreen', {}],
  [(w) => w.isMinimized(), 'is_minimized', {}],
  [(w) => w.isMaximized(), 'is_maximized', {}],
  [(w) => w.isFocused(), 'is_focused', {}],
  [(w) => w.isDecorated(), 'is_decorated', {}],
  [(w) => w.isResizable(), 'is_resizable', {}],
  [(w) => w.isMaximizable(), 'is_maximizable', {}],
  [(w) => w.isMinimizable(), 'is_minimizable', {}],
  [(w) => w.isClosable(), 'is_closable', {}],
  [(w) => w.isVisible(), 'is_visible', {}],
  [(w) => w.isEnabled(), 'is_enabled', {}],
  [(w) => w.isAlwaysOnTop(), 'is_always_on_top', {}],
  [(w) => w.title(), 'title', {}],
  [(w) => w.theme(), 'theme', {}],
  [(w) => w.activityName(), 'activity_name', {}],
  [(w) => w.sceneIdentifier(), 'scene_identifier', {}],
  [(w) => w.center(), 'center', {}],
  [(w) => w.close(), 'close', {}],
  [(w) => w.destroy(), 'destroy', {}],
  [(w) => w.setFullscreen(false), 'set_fullscreen', { value: false }],
  [(w, { PhysicalSize }) => w.setSize(new PhysicalSize(1280, 720)), 'set_size',
    { value: { Physical: { width: 1280, height: 720 } } }],
  [(w, { LogicalSize }) => w.setSize(new LogicalSize(800.5, 600)), 'set_size',
    { value: { Logical: { width: 800.5, height: 600 } } }],
  [(w, { Size, LogicalSize }) => w.setSize(new Size(new LogicalSize(1, 2))), 'set_size',
    { value: { Logical: { width: 1, height: 2 } } }],
  [(w, { PhysicalPosition }) => w.setPosition(new PhysicalPosition(-5, 7)), 'set_position',
    { value: { Physical: { x: -5, y: 7 } } }],
  [(w) => w.setMinSize(null), 'set_min_size', { value: null }],
  [(w) => w.setTitle('Quillmar'), 'set_title', { value: 'Quillmar' }],
  [(w) => w.toggleMaximize(), 'toggle_maximize', {}],
  [(w) => w.startDragging(), 'start_dragging', {}],
  [(w) => w.requestUserAttention(1), 'request_user_attention', { value: 1 }],
  [(w) => w.setProgressBar({ status: 'normal', progress: 50 }), 'set_progress_bar',
    { value: { status: 'normal', progress: 50 } }]
]

test('window methods send their command with the window label', async () => {
  const page = createPage()
  const core = fakeCore(page)
  const { window: windowApi, dpi } = page.window.__SHELL__
  const current = windowApi.getCurrentWindow()
  assert.equal(current.label, 'main')
  for (const [act, command, args] of windowCalls) {
    core.calls.length = 0
    await act(current, dpi)
    assert.deepEqual(core.calls, [[`plugin:window|${command}`, { label: 'main', ...args }]], command)
  }
  core.calls.length = 0
  await new windowApi.Window('other', { skip: true }).title()
  assert.deepEqual(core.calls, [['plugin:window|title', { label: 'other' }]])
})

test('answers become position, size and monitor objects', async () => {
  const page = createPage()
  const core = fakeCore(page, {
    'plugin:window|inner_size': { width: 1280, height: 720 },
    'plugin:window|outer_size': { width: 1296, height: 759 },
    'plugin:window|inner_position': { x: 8, y: 31 },
    'plugin:window|outer_position': { x: 0, y: 0 },
    'plugin:window|current_monitor': monitor,
    'plugin:window|primary_monitor': null,
    'plugin:window|monitor_from_point': monitor,
    'plugin:window|available_monitors': [monitor],
    'plugin:window|cursor_position': { x: 10.5, y: 20 },
    'plugin:window|get_all_windows': ['main', 'second']
  })
  const { window: windowApi, dpi } = page.window.__SHELL__
  const w = windowApi.getCurrentWindow()

  const inner = await w.innerSize()
  assert.ok(inner instanceof dpi.PhysicalSize)
  assert.deepEqual([inner.type, inner.width, inner.height], ['Physical', 1280, 720])
  assert.ok((await w.outerSize()) instanceof dpi.PhysicalSize)
  const position = await w.innerPosition()
  assert.ok(position instanceof dpi.PhysicalPosition)
  assert.deepEqual([position.x, position.y], [8, 31])
  assert.ok((await w.outerPosition()) instanceof dpi.PhysicalPosition)

  const current = await windowApi.currentMonitor()
  assert.equal(current.name, 'SIM-1')
  assert.equal(current.scaleFactor, 1.5)
  assert.ok(current.size instanceof dpi.PhysicalSize)
  assert.ok(current.position instanceof dpi.PhysicalPosition)
  assert.ok(current.workArea.size instanceof dpi.PhysicalSize)
  assert.deepEqual(plain(current.workArea.position), { x: 0, y: 40 })
  assert.equal(await windowApi.primaryMonitor(), null)
  assert.equal((await windowApi.monitorFromPoint(10.9, -3)).name, 'SIM-1')
  assert.equal((await windowApi.availableMonitors()).length, 1)
  const cursor = await windowApi.cursorPosition()
  assert.ok(cursor instanceof dpi.PhysicalPosition)
  assert.deepEqual([cursor.x, cursor.y], [10.5, 20])
  const all = await windowApi.getAllWindows()
  assert.deepEqual(Array.from(all, (x) => x.label), ['main', 'second'])
  assert.ok(all.every((x) => x instanceof windowApi.Window))

  // The desktop's monitors and cursor are asked for without a window label.
  const desktop = core.calls.filter(([cmd]) => /monitor|cursor|get_all/.test(cmd))
  assert.deepEqual(desktop, [
    ['plugin:window|current_monitor', {}],
    ['plugin:window|primary_monitor', {}],
    ['plugin:window|monitor_from_point', { x: 10.9, y: -3 }],
    ['plugin:window|available_monitors', {}],
    ['plugin:window|cursor_position', {}],
    ['plugin:window|get_all_windows', {}]
  ])
})

test('sizes and positions convert between logical and physical pixels', () => {
  const page = createPage()
  const { dpi } = page.window.__SHELL__
  const physical = new dpi.LogicalSize(1280.4, 720.6).toPhysical(1)
  assert.ok(physical instanceof dpi.PhysicalSize)
  assert.deepEqual([physical.width, physical.height], [1280, 721])
  assert.deepEqual(plain(new dpi.LogicalSize(1280, 720).toPhysical(1.5)), { width: 1920, height: 1080 })
  assert.deepEqual(plain(new dpi.LogicalPosition(-0.5, 2.5).toPhysical(1)), { x: -1, y: 3 })
  const logical = new dpi.PhysicalSize({ width: 1920, height: 1080 }).toLogical(1.5)
  assert.ok(logical instanceof dpi.LogicalSize)
  assert.deepEqual(plain(logical), { width: 1280, height: 720 })
  assert.deepEqual(plain(new dpi.Size({ Physical: { width: 3, height: 4 } })), { Physical: { width: 3, height: 4 } })
  assert.deepEqual(plain(new dpi.Position(new dpi.LogicalPosition(1, 2))), { Logical: { x: 1, y: 2 } })
  assert.throws(() => new dpi.Size({ width: 1, height: 2 }), { name: 'TypeError' })
})

test('window and web view objects listen with their own scope', async () => {
  const page = createPage()
  const core = fakeCore(page)
  const api = page.window.__SHELL__
  // [object, kind]
  const objects = [
    [api.window.getCurrentWindow(), 'Window'],
    [api.webview.getCurrentWebview(), 'Webview'],
    [api.webviewWindow.getCurrentWebviewWindow(), 'WebviewWindow']
  ]
  for (const [object, kind] of objects) {
    core.calls.length = 0
    await object.listen('tick', () => {})
    await object.once('tock', () => {})
    await object.emit('tick', 1)
    await object.emitTo('second', 'tick', 2)
    assert.deepEqual(core.calls.map(([cmd, args]) => [cmd, args.target, args.event]), [
      ['plugin:event|listen', { kind, label: 'main' }, 'tick'],
      ['plugin:event|listen', { kind, label: 'main' }, 'tock'],
      ['plugin:event|emit', undefined, 'tick'],
      ['plugin:event|emit_to', { kind: 'AnyLabel', label: 'second' }, 'tick']
    ], kind)
  }
})

test('created and error stay in the page, with the object that raised them', async () => {
  const page = createPage()
  const core = fakeCore(page, {
    'plugin:window|create': new Error('Command plugin:window|create not allowed by ACL')
  })
  const { Window } = page.window.__SHELL__.window
  const seen = []
  const w = new Window('extra', { title: 'Extra', width: 400 })
  const unlisten = await w.listen('shell://error', (e) => seen.push(plain(e)))
  await w.once('shell://created', (e) => seen.push(plain(e)))
  await waitFor(() => seen.length === 1, 'the error event')
  assert.deepEqual(seen, [
    { event: 'shell://error', id: -1, payload: 'Command plugin:window|create not allowed by ACL' }
  ])
  assert.deepEqual(core.calls, [
    ['plugin:window|create', { options: { title: 'Extra', width: 400, label: 'extra' } }]
  ])

  // The object's emit reaches its own handlers directly, once for once.
  await w.emit('shell://created', 'a')
  await w.emitTo('anyone', 'shell://created', 'b')
  unlisten()
  await w.emit('shell://error', 'not seen')
  assert.deepEqual(seen.slice(1), [{ event: 'shell://created', id: -1, payload: 'a' }])
  assert.equal(core.calls.length, 1, 'none of it reached the core')
})

test('window convenience listeners hand over wrapped payloads', async () => {
  const page = createPage()
  const core = fakeCore(page)
  const { window: windowApi, dpi } = page.window.__SHELL__
  const w = windowApi.getCurrentWindow()
  const seen = []
  await w.onResized((e) => seen.push(['resized', e.payload instanceof dpi.PhysicalSize, plain(e.payload)]))
  await w.onMoved((e) => seen.push(['moved', e.payload instanceof dpi.PhysicalPosition, plain(e.payload)]))
  await w.onFocusChanged((e) => seen.push(['focus', e.payload]))
  await w.onScaleChanged((e) => seen.push(['scale', plain(e.payload)]))
  await w.onThemeChanged((e) => seen.push(['theme', e.payload]))
  core.deliver('shell://resize', { width: 1920, height: 1080 })
  core.deliver('shell://move', { x: -8, y: 0 })
  core.deliver('shell://blur', null)
  core.deliver('shell://focus', null)
  core.deliver('shell://scale-change', { scaleFactor: 2, size: { width: 2560, height: 1440 } })
  core.deliver('shell://theme-changed', 'dark')
  assert.deepEqual(seen, [
    ['resized', true, { width: 1920, height: 1080 }],
    ['moved', true, { x: -8, y: 0 }],
    ['focus', false],
    ['focus', true],
    ['scale', { scaleFactor: 2, size: { width: 2560, height: 1440 } }],
    ['theme', 'dark']
  ])
})

test('onDragDropEvent hands the four drag events to one handler and removes all four', async () => {
  const page = createPage()
  const core = fakeCore(page)
  for (const object of [
    page.window.__SHELL__.window.getCurrentWindow(),
    page.window.__SHELL__.webview.getCurrentWebview()
  ]) {
    const seen = []
    const unlisten = await object.onDragDropEvent((e) => seen.push(plain(e.payload)))
    core.deliver('shell://drag-enter', { paths: ['/tmp/a.png'], position: { x: 1, y: 2 } })
    core.deliver('shell://drag-over', { position: { x: 3, y: 4 } })
    core.deliver('shell://drag-drop', { paths: ['/tmp/a.png'], position: { x: 5, y: 6 } })
    core.deliver('shell://drag-leave', null)
    assert.deepEqual(seen, [
      { type: 'enter', paths: ['/tmp/a.png'], position: { x: 1, y: 2 } },
      { type: 'over', position: { x: 3, y: 4 } },
      { type: 'drop', paths: ['/tmp/a.png'], position: { x: 5, y: 6 } },
      { type: 'leave' }
    ])
    await unlisten()
    assert.deepEqual(core.listeners, [], 'all four are gone from the core')
  }
})

test('onCloseRequested destroys the window after the handler unless it prevents it', async () => {
  // [what the handler does, destroyed]
  const handlers = [['returns', true], ['prevents', false], ['throws', true], ['prevents, then throws', false]]
  for (const [does, destroyed] of handlers) {
    const page = createPage()
    const core = fakeCore(page)
    const w = page.window.__SHELL__.window.getCurrentWindow()
    const order = []
    await w.onCloseRequested(async (event) => {
      assert.ok(event instanceof page.window.__SHELL__.window.CloseRequestedEvent)
      assert.equal(event.isPreventDefault(), false)
      await new Promise((resolve) => setTimeout(resolve, 5))
      if (does.startsWith('prevents')) event.preventDefault()
      order.push(`handled ${event.event}`)
      if (does.endsWith('throws')) throw new Error('the handler failed')
    })
    assert.deepEqual(core.calls[0][1].target, { kind: 'Window', label: 'main' })
    core.deliver('shell://close-requested', null)
    await waitFor(() => order.length === 1, 'the handler')
    await new Promise((resolve) => setTimeout(resolve, 20))
    const destroys = core.calls.filter(([cmd, args]) => cmd === 'plugin:window|destroy' && args.label === 'main')
    assert.equal(destroys.length, destroyed ? 1 : 0, does)
    assert.equal(page.logs.error.length, does.endsWith('throws') ? 1 : 0, does)
  }
})

test('web views: their own operations, references and the current one', async () => {
  const page = createPage({ windowLabel: 'main', webviewLabel: 'main' })
  const core = fakeCore(page, {
    'plugin:webview|webview_position': { x: 0, y: 24 },
    'plugin:webview|webview_size': { width: 1280, height: 696 },
    'plugin:webview|get_all_webviews': [{ windowLabel: 'main', label: 'main' }, { windowLabel: 'main', label: 'panel' }]
  })
  const { webview, webviewWindow, dpi } = page.window.__SHELL__
  const current = webview.getCurrentWebview()
  assert.equal(current.label, 'main')
  assert.equal(current.window.label, 'main')
  const position = await current.position()
  assert.ok(position instanceof dpi.PhysicalPosition)
  assert.deepEqual(plain(position), { x: 0, y: 24 })
  assert.ok((await current.size()) instanceof dpi.PhysicalSize)
  const all = await webview.getAllWebviews()
  assert.deepEqual(Array.from(all, (w) => [w.window.label, w.label]), [['main', 'main'], ['main', 'panel']])
  const windows = await webviewWindow.getAllWebviewWindows()
  assert.deepEqual(Array.from(windows, (w) => w.label), ['main'])

  // A window with its web view: the web view's position and size, the window's own setSize.
  const combined = webviewWindow.getCurrentWebviewWindow()
  core.calls.length = 0
  await combined.size()
  await combined.setSize(new dpi.PhysicalSize(10, 20))
  assert.deepEqual(core.calls, [
    ['plugin:webview|webview_size', { label: 'main' }],
    ['plugin:window|set_size', { label: 'main', value: { Physical: { width: 10, height: 20 } } }]
  ])
  assert.ok(combined instanceof page.window.__SHELL__.window.Window)
})

test('mocks stand in for the bridge in a page without one', async () => {
  const page = createPage({ scripts: [] })
  page.window.eval(shippedScript('api:0'))
  const { mocks, core, window: windowApi, event } = page.window.__SHELL__

  const calls = []
  mocks.mockIPC((cmd, args) => {
    calls.push([cmd, args])
    if (cmd === 'plugin:window|title') return 'Mocked'
    throw new Error('unknown')
  }, { shouldMockEvents: true })
  mocks.mockWindows('main', 'second')
  mocks.mockConvertFileSrc('windows')

  assert.equal(windowApi.getCurrentWindow().label, 'main')
  assert.equal(await windowApi.getCurrentWindow().title(), 'Mocked')
  await assert.rejects(core.invoke('greet'), /unknown/)
  assert.equal(core.convertFileSrc('C:\\a b.png'), 'http://asset.localhost/C%3A%5Ca%20b.png')

  const seen = []
  const unlisten = await event.listen('ping', (e) => seen.push(e.payload))
  await event.emit('ping', 1)
  await unlisten()
  await event.emit('ping', 2)
  assert.deepEqual(seen, [1])
  assert.deepEqual(calls.map(([cmd]) => cmd), ['plugin:window|title', 'greet'])

  mocks.clearMocks()
  assert.equal('__SHELL_INTERNALS__' in page.window, false)
  assert.equal('__SHELL_EVENT_PLUGIN_INTERNALS__' in page.window, false)
})

test('mocks cannot replace the bridge of a page that has one', () => {
  const page = createPage()
  const { mocks } = page.window.__SHELL__
  assert.throws(() => mocks.mockIPC(() => null), { name: 'TypeError' })
  assert.throws(() => mocks.mockWindows('other'), { name: 'TypeError' })
  // Nothing was put in place, so there is nothing to clear.
  mocks.clearMocks()
  assert.equal(typeof page.internals.invoke, 'function')
})
