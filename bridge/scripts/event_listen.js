// Run by the core in the page for each listen call: adds the listener's entry
// to the page's listener table. The core writes the event name and the scope
// as data (JSON.parse('…')) and the two ids as decimal numbers.
;(function () {
  const tableName = '__internal_unstable_listeners_object_id__'
  if (!Object.prototype.hasOwnProperty.call(window, tableName)) {
    Object.defineProperty(window, tableName, { value: Object.create(null) })
  }
  const table = window[tableName]
  const event = __TEMPLATE_event__
  if (!Object.prototype.hasOwnProperty.call(table, event)) {
    Object.defineProperty(table, event, { value: Object.create(null) })
  }
  Object.defineProperty(table[event], __TEMPLATE_event_id__, {
    value: { target: __TEMPLATE_target__, handlerId: __TEMPLATE_handler_id__ },
    configurable: true
  })
})()
