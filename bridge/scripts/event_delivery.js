(function () { const fn = window['__internal_unstable_listeners_function_id__']; fn && fn({event: '__TEMPLATE_event__', payload: __TEMPLATE_payload__}, __TEMPLATE_ids__) })()
