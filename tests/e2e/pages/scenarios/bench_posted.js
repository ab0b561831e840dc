// The comparator's round trip: the call posted as JSON text to a script message handler, answered
// by a script evaluation that settles the call's promise (bare_posted's `echo`).
(async () => {
  await e2e.report('roundtrip', await e2e.roundTrips(e2e.postedCall, Number(new URLSearchParams(location.search).get('n') || 2000)));
})();
