// Runs in the local front end: the path, app and web view facts a local page may read. The
// web view's place is read once the test has seen the window settle.
(async () => {
  const { app, path, core, webview } = window.__SHELL__;
  const settle = (promise) => e2e.settle(promise);
  const facts = {
    appDataDir: await settle(path.appDataDir()),
    appLogDir: await settle(path.appLogDir()),
    resourceDir: await settle(path.resourceDir()),
    runtimeDir: await settle(path.runtimeDir()),
    join: await settle(path.join('saves', 'slot', '../slot-1.json')),
    normalize: await settle(path.normalize('a/./b/../c/')),
    resolve: await settle(path.resolve('/tmp', 'x', '..', 'y')),
    dirname: await settle(path.dirname('/')),
    sep: path.sep(),
    delimiter: path.delimiter(),
    name: await settle(app.getName()),
    version: await settle(app.getVersion()),
    identifier: await settle(app.getIdentifier()),
    shellVersion: await settle(app.getShellVersion()),
    bundleType: await settle(app.getBundleType()),
    multipleWindows: await settle(app.supportsMultipleWindows()),
    webviews: await settle(webview.getAllWebviews().then(
      (all) => all.map((w) => ({ windowLabel: w.window.label, label: w.label })))),
  };
  await e2e.report('facts', facts);
  await e2e.proceed('measure');
  const current = webview.getCurrentWebview();
  await e2e.report('geometry', {
    position: await settle(current.position()),
    size: await settle(current.size()),
    unlabelled: await settle(core.invoke('plugin:webview|webview_size', {})),
    inner: await settle(core.invoke('plugin:window|inner_size', {})),
  });
})();
