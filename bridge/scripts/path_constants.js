// Path group script: the separator of path components and the delimiter of
// path lists on this system, which __SHELL__.path.sep() and delimiter()
// answer. `plugins` stays an open object: a page's test doubles may replace
// the constants. The core wraps this script in its own function.
window.__SHELL_INTERNALS__.plugins.path = Object.freeze({
  sep: __TEMPLATE_sep__,
  delimiter: __TEMPLATE_delimiter__
})
