'use strict'
// The game page's side of the page API held to the access tables the core compiles
// (tests/tools/access_tables_dump): its declarations (types/game.d.ts), the `@pages` tags of
// the full declarations (types/shell.d.ts) and the mocks' refusals grant exactly what the
// launcher grants the game page.

const test = require('node:test')
const assert = require('node:assert/strict')
const fs = require('node:fs')
const path = require('node:path')
const { execFileSync } = require('node:child_process')
const ts = require('typescript')
const { createPage, shippedScript } = require('./harness')

const root = path.join(__dirname, '..', '..')
const dumpTool = process.env.QUILLMAR_ACCESS_TABLES_DUMP ||
  path.join(root, 'build', 'dev', 'tests', 'tools', 'access_tables_dump')

let tables = null
function accessTables() {
  if (!tables) {
    if (!fs.existsSync(dumpTool)) {
      throw new Error(`${dumpTool} is missing: build the dev preset first ` +
        '(cmake --preset dev && cmake --build build/dev --target access_tables_dump)')
    }
    tables = JSON.parse(execFileSync(dumpTool, { encoding: 'utf8' }))
  }
  return tables
}

const gameGrants = () => accessTables().commands.filter((c) => c.game).map((c) => c.key).sort()

function parse(file) {
  const full = path.join(root, 'types', file)
  return ts.createSourceFile(full, fs.readFileSync(full, 'utf8'), ts.ScriptTarget.ES2022, true)
}

// Every interface or class of that name, wherever it is declared in the file.
function declarationsNamed(source, name) {
  const found = []
  const visit = (node) => {
    if ((ts.isInterfaceDeclaration(node) || ts.isClassDeclaration(node)) && node.name?.text === name) {
      found.push(node)
    }
    ts.forEachChild(node, visit)
  }
  visit(source)
  return found
}

function only(list, what) {
  assert.equal(list.length, 1, `one declaration of ${what}`)
  return list[0]
}

const memberName = (member) => member.name && (ts.isStringLiteral(member.name) ? member.name.text : member.name.getText())
const tagsOf = (member, tag) => ts.getJSDocTags(member).filter((t) => t.tagName.text === tag)
  .map((t) => (typeof t.comment === 'string' ? t.comment : ts.getTextOfJSDocComment(t.comment) || '').trim())

test('the tables grant the game page window commands only, and the tool sees local grants too', () => {
  const t = accessTables()
  assert.ok(gameGrants().length > 0, 'the game page is granted something')
  assert.ok(gameGrants().every((key) => key.startsWith('plugin:window|')), gameGrants().join(', '))
  // A grant the game page has, local pages have too.
  for (const c of t.commands) if (c.game) assert.equal(c.local, true, c.key)
  assert.ok(t.commands.filter((c) => c.local && !c.game).length > 50, 'local pages have the rest')
})

test('game.d.ts declares exactly the game page\'s grants, in its command list and its window', () => {
  const source = parse('game.d.ts')
  const commands = only(declarationsNamed(source, 'GameCommands'), 'GameCommands')
  const listed = commands.members.map(memberName).sort()
  assert.deepEqual(listed, gameGrants())

  const win = only(declarationsNamed(source, 'GameWindow'), 'GameWindow')
  const calls = win.members.filter((m) => ts.isMethodSignature(m))
  for (const method of calls) {
    assert.equal(tagsOf(method, 'command').length, 1, `${memberName(method)} names its command`)
  }
  assert.deepEqual(calls.map((m) => tagsOf(m, 'command')[0]).sort(), gameGrants())
})

test('shell.d.ts tags exactly the game page\'s window calls as usable by the game page', () => {
  const source = parse('shell.d.ts')
  const tagged = []
  const isMember = (node) => ts.isMethodSignature(node) || ts.isMethodDeclaration(node) ||
    ts.isPropertySignature(node) || ts.isPropertyDeclaration(node)
  const visit = (node) => {
    for (const pages of isMember(node) ? tagsOf(node, 'pages') : []) {
      const owner = node.parent && node.parent.name ? node.parent.name.text : ''
      tagged.push({ owner, name: memberName(node), pages })
    }
    ts.forEachChild(node, visit)
  }
  visit(source)
  for (const t of tagged) assert.equal(t.pages, 'local, game', `${t.owner}.${t.name}`)
  assert.ok(tagged.every((t) => t.owner === 'Window'), 'only window calls are tagged')
  // The window object's methods send plugin:window|<name in snake case>.
  const snake = (name) => name.replace(/[A-Z]/g, (c) => `_${c.toLowerCase()}`)
  assert.deepEqual(tagged.map((t) => `plugin:window|${snake(t.name)}`).sort(), gameGrants())
})

test('mocks for the game page refuse what the launcher refuses, with its text', async () => {
  const page = createPage({ scripts: [] })
  page.window.eval(shippedScript('api:0'))
  const { mocks, core, window: windowApi, event } = page.window.__SHELL__
  const reached = []
  mocks.mockIPC((cmd, args) => {
    reached.push([cmd, JSON.parse(JSON.stringify(args))])
    return null
  }, { page: 'game', shouldMockEvents: true })
  mocks.mockWindows('main')

  // Every command in the tables (and commands no table names), as the launcher answers them.
  const asked = [...accessTables().commands.map((c) => c.key), 'greet', 'plugin:window|nonesuch']
  for (const cmd of asked) {
    const granted = gameGrants().includes(cmd)
    const outcome = await core.invoke(cmd, {}).then((value) => ({ value }), (reason) => ({ reason }))
    if (granted) {
      assert.deepEqual(outcome, { value: null }, cmd)
    } else {
      assert.equal(typeof outcome.reason, 'string', `${cmd}: the refusal is a string`)
      assert.equal(outcome.reason, `Command ${cmd} not allowed by ACL`)
    }
  }
  assert.deepEqual(reached.map(([cmd]) => cmd).sort(), gameGrants())

  // The page's own events are refused as the launcher refuses them.
  await assert.rejects(event.listen('tick', () => {}), (r) => r === 'Command plugin:event|listen not allowed by ACL')

  // The window object's calls that the game page may make reach the handler with their arguments.
  reached.length = 0
  const win = windowApi.getCurrentWindow()
  await win.setSize(new page.window.__SHELL__.dpi.LogicalSize(800, 600))
  await win.setFullscreen(true)
  await assert.rejects(win.title(), (r) => r === 'Command plugin:window|title not allowed by ACL')
  assert.deepEqual(reached, [
    ['plugin:window|set_size', { label: 'main', value: { Logical: { width: 800, height: 600 } } }],
    ['plugin:window|set_fullscreen', { label: 'main', value: true }]
  ])
  mocks.clearMocks()
})

test('mocks without the game option still answer every call through the handler', async () => {
  const page = createPage({ scripts: [] })
  page.window.eval(shippedScript('api:0'))
  const { mocks, core } = page.window.__SHELL__
  mocks.mockIPC((cmd) => cmd)
  assert.equal(await core.invoke('plugin:window|title'), 'plugin:window|title')
  mocks.clearMocks()
})
