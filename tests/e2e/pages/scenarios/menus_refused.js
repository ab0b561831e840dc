// The game page tries every image, menu and resource command: the access rules grant it none.
(async () => {
  const commands = [
    'plugin:resources|close',
    ...['new', 'rgba', 'size', 'from_bytes', 'from_path'].map((c) => `plugin:image|${c}`),
    ...['new', 'create_default', 'append', 'prepend', 'insert', 'remove', 'remove_at', 'items',
        'get', 'popup', 'set_as_app_menu', 'set_as_window_menu', 'text', 'set_text', 'is_enabled',
        'set_enabled', 'set_accelerator', 'is_checked', 'set_checked', 'set_icon',
        'set_as_windows_menu_for_nsapp', 'set_as_help_menu_for_nsapp'].map((c) => `plugin:menu|${c}`),
  ];
  const answers = {};
  for (const command of commands) {
    answers[command] = await e2e.settle(e2e.invoke(command, { rid: 1, kind: 'Menu' }));
  }
  await e2e.report('refused', answers);
})();
