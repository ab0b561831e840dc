// Runs in the local front end: a menu bar with a shortcut and a check item, then a context menu.
// Every choice is reported as chosen-<n> with the item's id, n counting from 1.
(async () => {
  const { menu } = window.__SHELL__;
  let choices = 0;
  const chosen = (id) => e2e.report(`chosen-${++choices}`, id);

  const start = await menu.MenuItem.new({
    id: 'start', text: '&Start', accelerator: 'Shift + Alt + K', action: chosen,
  });
  const music = await menu.CheckMenuItem.new({
    id: 'music', text: 'Music', checked: false, accelerator: 'CmdOrCtrl+Shift+M', action: chosen,
  });
  const bar = await menu.Menu.new({
    items: [start, music, { text: '&Game', items: [{ item: 'About' }, { item: 'Quit' }] }],
  });

  const before = window.innerHeight;
  const previous = await bar.setAsWindowMenu();
  // The web view gives up the menu bar's height once the bar is laid out.
  while (window.innerHeight === before) await new Promise((resolve) => setTimeout(resolve, 20));
  let webviewPosition = null;
  try {
    webviewPosition = await window.__SHELL__.core.invoke('plugin:webview|webview_position', {});
  } catch (reason) {
    webviewPosition = { refused: String(reason) };
  }
  const tray = await e2e.settle(window.__SHELL__.core.invoke('plugin:tray|new', {}));
  await e2e.report('bar', { before, after: window.innerHeight, previous, webviewPosition, tray });

  await e2e.proceed('check');
  await e2e.report('checked', await music.isChecked());

  await e2e.proceed('popup');
  const context = await menu.Menu.new({
    items: [{ id: 'inspect', text: 'Inspect', action: chosen }, { item: 'Separator' }, { text: 'Other' }],
  });
  await context.popup({ type: 'Logical', x: 200, y: 150 });
  await e2e.report('popup', true);
})().catch((reason) => e2e.report('failure', String(reason)));
