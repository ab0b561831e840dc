// The game page asks for what only local pages are granted: path, app and web view facts.
(async () => {
  const commands = [
    ['plugin:path|resolve_directory', { directory: 14 }],
    ['plugin:path|join', { paths: ['a', 'b'] }],
    ['plugin:path|normalize', { path: 'a/./b' }],
    ['plugin:app|name', {}],
    ['plugin:app|bundle_type', {}],
    ['plugin:webview|get_all_webviews', {}],
    ['plugin:webview|webview_position', {}],
    ['plugin:webview|webview_size', {}],
  ];
  const results = {};
  for (const [cmd, args] of commands) results[cmd] = await e2e.settle(e2e.invoke(cmd, args));
  await e2e.report('refused', results);
})();
