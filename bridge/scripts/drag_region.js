// Window group script: a double press on a drag region toggles maximize; a
// single press asks for start_dragging, which the launcher grants no page, so
// the window does not move. The core wraps this script in its own function.
const clickableTags = new Set([
  'A',
  'BUTTON',
  'INPUT',
  'SELECT',
  'TEXTAREA',
  'LABEL',
  'SUMMARY'
])
const clickableRoles = new Set([
  'button',
  'link',
  'menuitem',
  'tab',
  'checkbox',
  'radio',
  'switch',
  'option'
])
const dragRegionAttribute = 'data-shell-drag-region'

function isClickable(element) {
  if (clickableTags.has(element.tagName)) {
    return true
  }
  const editable = element.getAttribute('contenteditable')
  if (editable !== null && editable !== 'false') {
    return true
  }
  const tabindex = element.getAttribute('tabindex')
  if (tabindex !== null && tabindex !== '-1') {
    return true
  }
  return clickableRoles.has(element.getAttribute('role'))
}

// Walks from the pressed node outward; the nearest element that decides,
// decides. Controls end the walk so that pressing a button inside a drag
// region still presses the button.
function isDragRegion(event) {
  const path = event.composedPath()
  const pressed = path[0]
  for (const node of path) {
    if (!(node instanceof HTMLElement)) {
      continue
    }
    const value = node.getAttribute(dragRegionAttribute)
    if (value === null) {
      if (isClickable(node)) {
        return false
      }
      continue
    }
    if (value === 'false') {
      return false
    }
    if (value === 'deep') {
      return true
    }
    if (value === '' || value === 'true') {
      return node === pressed
    }
  }
  return false
}

document.addEventListener('mousedown', (event) => {
  if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2)) {
    return
  }
  if (!isDragRegion(event)) {
    return
  }
  event.preventDefault()
  event.stopImmediatePropagation()

  const cmd =
    event.detail === 2 ? 'plugin:window|internal_toggle_maximize' : 'plugin:window|start_dragging'
  // Nobody waits for the answer; a refusal (the remote page may not move the
  // window) must not surface as an unhandled rejection.
  window.__SHELL_INTERNALS__.invoke(cmd).catch(() => {})
})
