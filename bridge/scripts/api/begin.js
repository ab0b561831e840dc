// The public API object, window.__SHELL__, is one script assembled at build
// time from the files of this folder, in the order bridge/CMakeLists.txt lists
// them: begin.js opens one function scope, each namespace file adds its frozen
// namespace to `namespaces` (and may use what earlier files defined), end.js
// closes the scope. The object of namespaces itself stays open so that later
// public API scripts can add their own namespace.
var __SHELL_IIFE__ = (function () {
  'use strict'

  const namespaces = {}

  // ---- shared by every namespace -------------------------------------------

  // Looked up at each use, not once: a page that runs without the bridge
  // (a game's own tests) puts its test doubles there later (see mocks).
  function internals() {
    return window.__SHELL_INTERNALS__
  }

  const SERIALIZE_TO_IPC_FN = '__SHELL_TO_IPC_KEY__'

  function invoke(cmd, args = {}, options) {
    return internals().invoke(cmd, args, options)
  }

  function transformCallback(callback, once = false) {
    return internals().transformCallback(callback, once)
  }

  function convertFileSrc(filePath, protocol = 'asset') {
    return internals().convertFileSrc(filePath, protocol)
  }

  function isShell() {
    return !!globalThis.isShell
  }
