// A small page written against the declarations: if the page API changes shape without them
// (or they drift from what pages write), this stops compiling. Each namespace adds a few lines
// that use it as a game or front-end developer would.

async function coreSample(): Promise<void> {
  const { core } = window.__SHELL__;
  const greeting = await core.invoke<string>('greet', { name: 'Ada' });
  console.log(greeting.toUpperCase(), core.isShell(), core.convertFileSrc('/tmp/a.png'));
  const channel = new core.Channel<{ progress: number }>((message) => {
    console.log(message.progress);
  });
  await core.invoke('plugin:demo|stream', { onEvent: channel });
  await new core.Resource(1).close();
  const label: string = window.__SHELL_INTERNALS__.metadata.currentWindow.label;
  console.log(label);
}

void coreSample();

async function menuSample(): Promise<void> {
  const { menu, image } = window.__SHELL__;
  const gem = await image.Image.new(new Uint8Array(16 * 16 * 4), 16, 16);
  const music = await menu.CheckMenuItem.new({
    id: 'music',
    text: '&Music',
    checked: true,
    accelerator: 'CmdOrCtrl+M',
    action: (id) => console.log(id),
  });
  const bar = await menu.Menu.new({
    items: [
      {
        text: '&Game',
        items: [
          { id: 'start', text: 'Start', accelerator: 'F5', action: () => console.log('start') },
          music,
          { item: 'Separator' },
          { item: 'Quit' },
        ],
      },
      await menu.IconMenuItem.new({ text: 'Gems', icon: gem }),
      await menu.PredefinedMenuItem.new({ item: { About: { name: 'Quillmar', authors: ['Ada'] } } }),
    ],
  });
  const previous: ShellMenu.Menu | null = await bar.setAsWindowMenu();
  await previous?.close();
  await music.setChecked(!(await music.isChecked()));
  for (const item of await bar.items()) {
    if (item instanceof menu.Submenu) console.log(await item.text());
  }
  const context = await menu.Menu.new({ items: [{ text: 'Inspect', nativeIcon: menu.NativeIcon.Search }] });
  document.addEventListener('contextmenu', (event) => {
    event.preventDefault();
    void context.popup({ x: event.clientX, y: event.clientY });
  });
  const size = await gem.size();
  console.log(size.width * size.height, (await gem.rgba()).length);
  await window.__SHELL__.tray.TrayIcon.new({ tooltip: 'Quillmar' }).catch((reason: string) => console.log(reason));
}

void menuSample();
async function windowSample(): Promise<void> {
  const { window: windowApi, dpi, event, webview, webviewWindow } = window.__SHELL__;
  const main = windowApi.getCurrentWindow();
  await main.setSize(new dpi.LogicalSize(1280, 720));
  const size: InstanceType<typeof dpi.PhysicalSize> = await main.innerSize();
  console.log(size.width * 2, (await main.scaleFactor()).toFixed(1), await main.title());

  const stopResize = await main.onResized(({ payload }) => console.log(payload.width, payload.height));
  await main.onCloseRequested(async (closing) => {
    if (!confirm('Leave the game?')) closing.preventDefault();
  });
  await main.onDragDropEvent(({ payload }) => {
    if (payload.type === 'drop') console.log(payload.paths.join(', '), payload.position.x);
  });
  await main.onFocusChanged(({ payload: focused }) => console.log(focused ? 'focus' : 'blur'));
  await stopResize();

  const unlisten = await event.listen<{ level: number }>('game:level', (e) => console.log(e.payload.level, e.id));
  await event.once('game:ready', () => undefined, { target: 'main' });
  await event.emit('game:level', { level: 2 });
  await event.emitTo({ kind: 'Window', label: 'main' }, 'game:pause');
  await unlisten();
  const resized: string = event.ShellEvent.WINDOW_RESIZED;

  const monitor = await windowApi.currentMonitor();
  if (monitor) console.log(monitor.workArea.size.width, monitor.scaleFactor, resized);
  const position = await webview.getCurrentWebview().position();
  const combined = webviewWindow.getCurrentWebviewWindow();
  console.log(position.x, (await combined.size()).height, (await windowApi.getAllWindows()).length);
}

function mocksSample(): void {
  const { mocks } = window.__SHELL__;
  mocks.mockWindows('main');
  mocks.mockIPC((cmd) => (cmd === 'plugin:window|title' ? 'Quillmar' : null), { shouldMockEvents: true });
  mocks.clearMocks();
}

void windowSample();
mocksSample();

async function openerSample(downloaded: string): Promise<void> {
  const { opener } = window.__SHELL__;
  await opener.openUrl('https://quillmar.com/help');
  await opener.openUrl(new URL('mailto:support@quillmar.com'));
  await opener.revealItemInDir(downloaded);
  try {
    await opener.revealItemInDir([downloaded, `${downloaded}.log`]);
  } catch (refusal) {
    console.log(String(refusal));
  }
}

void openerSample('/tmp/save.qm');

async function appAndPathSample(): Promise<void> {
  const { app, path } = window.__SHELL__;
  const title = `${await app.getName()} ${await app.getVersion()}`;
  const installed = (await app.getBundleType()) === app.BundleType.Deb;
  const saves = await path.join(await path.appDataDir(), 'saves', `slot-1${'.json'}`);
  const folder: string = await path.dirname(saves);
  const name: string = await path.basename(saves, '.json');
  const music = await path.audioDir().catch(() => null);
  console.log(title, installed, folder, name, music, path.sep(), path.delimiter());
  console.log(path.BaseDirectory.AppData, await path.resolveResource('levels/1.json'));
}

void appAndPathSample();
