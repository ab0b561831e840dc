// A listener with the default scope: it hears the close but cannot stop it. The window goes
// right after the handler has run, so the handler reports synchronously.
(async () => {
  await window.__SHELL__.event.listen('shell://close-requested', (event) => {
    const request = new XMLHttpRequest();
    request.open('POST', `${e2eHost}/report`, false);
    request.send(JSON.stringify({ name: 'close-seen', value: { event: event.event, payload: event.payload } }));
  });
  await e2e.report('listening', true);
})();
