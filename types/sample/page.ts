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
