// Opener group script: a click on a link meant for a new window (target
// _blank, or Ctrl or Shift held) hands the link to the desktop's handler for
// its scheme instead of the web view. Ordinary clicks navigate as usual. The
// core wraps this script in its own function.
const openableProtocols = new Set(['http:', 'https:', 'mailto:', 'tel:'])

// Bubbling phase, so that handlers on the link and its ancestors run first
// and a click they cancel stays cancelled.
window.addEventListener('click', (event) => {
  if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) {
    return
  }

  // The composed path crosses shadow roots: a link inside a component counts.
  const link = event
    .composedPath()
    .find((node) => typeof node.nodeName === 'string' && node.nodeName.toUpperCase() === 'A')
  if (!link || !link.href) {
    return
  }
  if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) {
    return
  }

  let url
  try {
    url = new URL(link.href)
  } catch {
    return
  }
  if (!openableProtocols.has(url.protocol)) {
    return
  }

  event.preventDefault()
  // The URL travels as its normalised text. Nobody waits for the answer; a
  // refusal (the remote page may open nothing) must not surface as an
  // unhandled rejection.
  window.__SHELL_INTERNALS__
    .invoke('plugin:opener|open_url', { url })
    .catch(() => {})
})
