// A game page written against types/game.d.ts alone: if the declarations stop matching what a
// game writes (or start offering what the launcher refuses), this stops compiling.

async function inLauncher(): Promise<void> {
  if (window.isShell !== true || !window.__SHELL__) return; // an ordinary browser
  const shell = window.__SHELL__;
  const win = shell.window.getCurrentWindow();
  await win.setFullscreen(false);
  await win.setSize(new shell.dpi.LogicalSize(1280, 720));
  await win.center();
  await shell.core.invoke('plugin:window|set_size', { value: { Physical: { width: 800, height: 600 } } });
  const answer: null = await shell.core.invoke('plugin:window|set_fullscreen', { value: true });
  console.log(answer);
  try {
    await win.close();
  } catch (reason) {
    // The launcher's errors are strings.
    console.log(String(reason));
  }
  // @ts-expect-error the launcher refuses the game page's window title
  await win.title();
  // @ts-expect-error the launcher refuses every other command of the game page
  await shell.core.invoke('plugin:window|minimize');
  // @ts-expect-error set_fullscreen needs its value
  await shell.core.invoke('plugin:window|set_fullscreen', {});
  // @ts-expect-error events are local pages' only
  await shell.event.listen('x', () => {});
}

void inLauncher();
