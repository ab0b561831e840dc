// The baseline's round trip: a bare fetch to a custom scheme that echoes at once.
(async () => {
  const body = JSON.stringify({ name: 'bench' });
  const headers = { 'Content-Type': 'application/json', 'Shell-Callback': '1', 'Shell-Error': '2',
                    'Shell-Invoke-Key': '00000000000000000000' };
  const call = () => fetch('ipc://localhost/greet', { method: 'POST', headers, body }).then((r) => r.json());
  await e2e.report('roundtrip', await e2e.roundTrips(call, Number(new URLSearchParams(location.search).get('n') || 2000)));
})();
