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
