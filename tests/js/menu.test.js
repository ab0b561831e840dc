'use strict'
// The image, menu and tray namespaces of the public API: the commands and
// argument objects they send, and the objects they make of the answers.

const test = require('node:test')
const assert = require('node:assert/strict')
const { createPage, okResponse, commandOf, sentCalls } = require('./harness')

const calls = sentCalls

// A page whose calls are answered by `answer(command, body)`; a thrown
// string is a refusal.
function pageAnswering(answer) {
  const page = createPage()
  page.fetchHandler = (request) => {
    const command = commandOf(request.url)
    try {
      return okResponse(answer(command, JSON.parse(request.body)))
    } catch (reason) {
      return new Response(JSON.stringify(String(reason)), {
        headers: { 'Content-Type': 'application/json', 'Shell-Response': 'error' }
      })
    }
  }
  return page
}

test('the namespaces are frozen and hold their classes', () => {
  const page = createPage()
  const { image, menu, tray } = page.window.__SHELL__
  assert.deepEqual(Object.keys(image).sort(), ['Image', 'transformImage'])
  assert.deepEqual(Object.keys(menu).sort(), [
    'CheckMenuItem',
    'IconMenuItem',
    'Menu',
    'MenuItem',
    'NativeIcon',
    'PredefinedMenuItem',
    'Submenu',
    'itemFromKind'
  ])
  assert.deepEqual(Object.keys(tray), ['TrayIcon'])
  for (const namespace of [image, menu, tray, menu.NativeIcon]) {
    assert.equal(Object.isFrozen(namespace), true)
  }
  assert.ok(new image.Image(3) instanceof page.window.__SHELL__.core.Resource)
})

test('Image sends its bytes as numbers and wraps the answers', async () => {
  const page = pageAnswering((command) => {
    if (command === 'plugin:image|new') return 41
    if (command === 'plugin:image|rgba') return [1, 2, 3, 4]
    return { width: 1, height: 1 }
  })
  const { Image } = page.window.__SHELL__.image
  const made = []
  for (const rgba of [[1, 2, 3, 4], new Uint8Array([1, 2, 3, 4]), new Uint8Array([1, 2, 3, 4]).buffer]) {
    made.push(await Image.new(rgba, 1, 1))
  }
  assert.ok(made.every((image) => image instanceof Image && image.rid === 41))
  const bytes = await made[0].rgba()
  assert.ok(bytes instanceof page.window.Uint8Array)
  assert.deepEqual(Array.from(bytes), [1, 2, 3, 4])
  assert.deepEqual({ ...(await made[0].size()) }, { width: 1, height: 1 })
  await made[0].close()
  const sent = { rgba: [1, 2, 3, 4], width: 1, height: 1 }
  assert.deepEqual(calls(page), [
    ['plugin:image|new', sent],
    ['plugin:image|new', sent],
    ['plugin:image|new', sent],
    ['plugin:image|rgba', { rid: 41 }],
    ['plugin:image|size', { rid: 41 }],
    ['plugin:resources|close', { rid: 41 }]
  ])
})

test('transformImage turns every image form into what commands take', () => {
  const page = createPage()
  const { Image, transformImage } = page.window.__SHELL__.image
  const cases = [
    ['nothing', null, null],
    ['undefined', undefined, null],
    ['an image', new Image(9), 9],
    ['an icon name', 'Folder', 'Folder'],
    ['bytes', new Uint8Array([5, 6]), [5, 6]],
    ['a view', new Uint8Array([0, 7, 8, 0]).subarray(1, 3), [7, 8]],
    ['a buffer', new Uint8Array([5]).buffer, [5]],
    ['pixels', { rgba: new Uint8Array([1, 2, 3, 4]), width: 1, height: 1 }, { rgba: [1, 2, 3, 4], width: 1, height: 1 }]
  ]
  for (const [name, image, argument] of cases) {
    assert.deepEqual(JSON.parse(JSON.stringify(transformImage(image) ?? null)), argument, name)
  }
})

test('menu items send their kind and wrap [rid, id] in their class', async () => {
  let next = 100
  const page = pageAnswering((command, body) => {
    if (command === 'plugin:menu|new') return [next++, body.options?.id ?? `auto-${next}`]
    return null
  })
  const { menu } = page.window.__SHELL__
  const cases = [
    ['MenuItem', menu.MenuItem, { id: 'play', text: 'Play', accelerator: 'CmdOrCtrl+P' }],
    ['Check', menu.CheckMenuItem, { id: 'music', text: 'Music', checked: true }],
    ['Icon', menu.IconMenuItem, { id: 'home', text: 'Home', icon: new Uint8Array([1, 2, 3, 4]) }],
    ['Predefined', menu.PredefinedMenuItem, { id: 'copy', item: 'Copy' }],
    ['Submenu', menu.Submenu, { id: 'game', text: 'Game', items: [] }],
    ['Menu', menu.Menu, { id: 'bar', items: [] }]
  ]
  for (const [kind, Class, options] of cases) {
    const item = await Class.new(options)
    assert.ok(item instanceof Class, kind)
    assert.equal(item.kind, kind)
    assert.equal(item.id, options.id)
  }
  const sent = calls(page)
  assert.deepEqual(sent.map(([, body]) => body.kind), cases.map(([kind]) => kind))
  assert.deepEqual(sent[0][1], { kind: 'MenuItem', options: cases[0][2], handler: null })
  assert.deepEqual(sent[2][1].options.icon, [1, 2, 3, 4])
})

test('actions become channels, nested items become references or options', async () => {
  const page = pageAnswering((command) => (command === 'plugin:menu|new' ? [7, 'x'] : null))
  const { menu } = page.window.__SHELL__
  const chosen = []
  const existing = new menu.CheckMenuItem(3, 'existing')
  await menu.Menu.new({
    items: [
      existing,
      { id: 'quit', text: 'Quit', action: (id) => chosen.push(id) },
      { text: 'Sub', items: [{ text: 'Deep', nativeIcon: menu.NativeIcon.Folder }] }
    ],
    action: (id) => chosen.push(`menu ${id}`)
  })
  const [[, body]] = calls(page)
  const handler = Number(body.handler.slice('__CHANNEL__:'.length))
  const nested = body.options.items[1].handler
  assert.match(nested, /^__CHANNEL__:\d+$/)
  assert.deepEqual(body.options.items, [
    [3, 'Check'],
    { id: 'quit', text: 'Quit', handler: nested },
    { text: 'Sub', items: [{ text: 'Deep', icon: 'Folder' }] }
  ])
  page.internals.runCallback(Number(nested.slice('__CHANNEL__:'.length)), { index: 0, message: 'quit' })
  page.internals.runCallback(handler, { index: 0, message: 'x' })
  assert.deepEqual(chosen, ['quit', 'menu x'])
})

test('a refused new releases the channels it made', async () => {
  const page = pageAnswering(() => {
    throw 'menu error: unknown key "Banana" in the accelerator "Ctrl+Banana"'
  })
  const { menu } = page.window.__SHELL__
  const before = page.internals.callbacks.size
  await assert.rejects(
    menu.MenuItem.new({ text: 'x', accelerator: 'Ctrl+Banana', action: () => {} }),
    (reason) => reason === 'menu error: unknown key "Banana" in the accelerator "Ctrl+Banana"'
  )
  assert.equal(page.internals.callbacks.size, before)
})

test('menus and submenus manage their items and show themselves', async () => {
  const answers = {
    'plugin:menu|items': [[1, 'a', 'MenuItem'], [2, 'b', 'Check'], [3, 'c', 'Icon'], [4, 'd', 'Predefined'], [5, 'e', 'Submenu']],
    'plugin:menu|get': [6, 'f', 'Check'],
    'plugin:menu|remove_at': null,
    'plugin:menu|set_as_window_menu': [8, 'old'],
    'plugin:menu|set_as_app_menu': null
  }
  const page = pageAnswering((command) => answers[command] ?? null)
  const { menu, dpi } = page.window.__SHELL__
  const bar = new menu.Menu(10, 'bar')
  const sub = new menu.Submenu(11, 'sub')
  const item = new menu.MenuItem(12, 'item')

  const items = await bar.items()
  assert.deepEqual(Array.from(items, (i) => [i.constructor.name, i.rid, i.id]), [
    ['MenuItem', 1, 'a'],
    ['CheckMenuItem', 2, 'b'],
    ['IconMenuItem', 3, 'c'],
    ['PredefinedMenuItem', 4, 'd'],
    ['Submenu', 5, 'e']
  ])
  assert.ok((await sub.get('f')) instanceof menu.CheckMenuItem)
  assert.equal(await bar.removeAt(9), null)
  await bar.append(item)
  await sub.prepend([item, { text: 'new' }])
  await bar.insert(item, 2)
  await bar.remove(item)
  await bar.popup(new dpi.PhysicalPosition(5, 6), 'main')
  await sub.popup(new dpi.Position(new dpi.LogicalPosition(1.5, 2)))
  await bar.popup({ x: 3, y: 4 }, { label: 'main' })
  const previous = await bar.setAsWindowMenu()
  assert.ok(previous instanceof menu.Menu)
  assert.deepEqual([previous.rid, previous.id], [8, 'old'])
  assert.equal(await bar.setAsAppMenu(), null)
  await sub.setAsHelpMenuForNSApp()

  assert.deepEqual(calls(page).slice(3), [
    ['plugin:menu|append', { rid: 10, kind: 'Menu', items: [[12, 'MenuItem']] }],
    ['plugin:menu|prepend', { rid: 11, kind: 'Submenu', items: [[12, 'MenuItem'], { text: 'new' }] }],
    ['plugin:menu|insert', { rid: 10, kind: 'Menu', items: [[12, 'MenuItem']], position: 2 }],
    ['plugin:menu|remove', { rid: 10, kind: 'Menu', item: [12, 'MenuItem'] }],
    ['plugin:menu|popup', { rid: 10, kind: 'Menu', window: 'main', at: { Physical: { x: 5, y: 6 } } }],
    ['plugin:menu|popup', { rid: 11, kind: 'Submenu', window: null, at: { Logical: { x: 1.5, y: 2 } } }],
    ['plugin:menu|popup', { rid: 10, kind: 'Menu', window: 'main', at: { Logical: { x: 3, y: 4 } } }],
    ['plugin:menu|set_as_window_menu', { rid: 10, window: null }],
    ['plugin:menu|set_as_app_menu', { rid: 10 }],
    ['plugin:menu|set_as_help_menu_for_nsapp', { rid: 11 }]
  ])
})

test('item state methods send the commands of their kind', async () => {
  const page = pageAnswering(() => null)
  const { menu } = page.window.__SHELL__
  const check = new menu.CheckMenuItem(2, 'c')
  const icon = new menu.IconMenuItem(3, 'i')
  await check.setText('Music')
  await check.setEnabled(false)
  await check.setAccelerator(null)
  await check.setChecked(true)
  await check.isChecked()
  await icon.setIcon(new page.window.__SHELL__.image.Image(40))
  await icon.setNativeIcon(menu.NativeIcon.Home)
  await new menu.PredefinedMenuItem(4, 'p').text()
  assert.deepEqual(calls(page), [
    ['plugin:menu|set_text', { rid: 2, kind: 'Check', text: 'Music' }],
    ['plugin:menu|set_enabled', { rid: 2, kind: 'Check', enabled: false }],
    ['plugin:menu|set_accelerator', { rid: 2, kind: 'Check', accelerator: null }],
    ['plugin:menu|set_checked', { rid: 2, checked: true }],
    ['plugin:menu|is_checked', { rid: 2 }],
    ['plugin:menu|set_icon', { rid: 3, kind: 'Icon', icon: 40 }],
    ['plugin:menu|set_icon', { rid: 3, kind: 'Icon', icon: 'Home' }],
    ['plugin:menu|text', { rid: 4, kind: 'Predefined' }]
  ])
  assert.equal(typeof new menu.PredefinedMenuItem(4, 'p').setEnabled, 'undefined')
  assert.equal(typeof new menu.Menu(1, 'm').text, 'undefined')
})

test('tray calls reach the core, which refuses them', async () => {
  const page = pageAnswering(() => {
    throw 'plugin tray not found'
  })
  const { tray, menu } = page.window.__SHELL__
  const before = page.internals.callbacks.size
  await assert.rejects(
    tray.TrayIcon.new({ id: 'main', tooltip: 'Quillmar', menu: new menu.Menu(5, 'm'), action: () => {} }),
    (reason) => reason === 'plugin tray not found'
  )
  assert.equal(page.internals.callbacks.size, before)
  await assert.rejects(tray.TrayIcon.getById('main'), (reason) => reason === 'plugin tray not found')
  await assert.rejects(new tray.TrayIcon(1, 'main').setVisible(false))
  const sent = calls(page)
  assert.deepEqual(sent[0], ['plugin:tray|new', { options: { id: 'main', tooltip: 'Quillmar', menu: [5, 'Menu'] }, handler: sent[0][1].handler }])
  assert.match(sent[0][1].handler, /^__CHANNEL__:\d+$/)
  assert.deepEqual(sent.slice(1), [
    ['plugin:tray|get_by_id', { id: 'main' }],
    ['plugin:tray|set_visible', { rid: 1, visible: false }]
  ])
})
