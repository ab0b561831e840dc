// The second public API script: the opener namespace, added to __SHELL__ when
// the page has it.
var __SHELL_PLUGIN_OPENER__ = (function () {
  'use strict'

  function invoke(cmd, args) {
    return window.__SHELL_INTERNALS__.invoke(cmd, args)
  }

  // Opens a link with the desktop's handler for its scheme, or with the
  // program named by `openWith`.
  async function openUrl(url, openWith) {
    await invoke('plugin:opener|open_url', { url, with: openWith })
  }

  // Opens a file or folder with its default application, or with `openWith`.
  async function openPath(path, openWith) {
    await invoke('plugin:opener|open_path', { path, with: openWith })
  }

  // Shows the folders of the given files in the file manager, the files
  // selected. Takes one path or an array of them.
  async function revealItemInDir(path) {
    const paths = typeof path === 'string' ? [path] : path
    await invoke('plugin:opener|reveal_item_in_dir', { paths })
  }

  return Object.freeze({ openPath, openUrl, revealItemInDir })
})()

if ('__SHELL__' in window) {
  window.__SHELL__.opener = __SHELL_PLUGIN_OPENER__
}
