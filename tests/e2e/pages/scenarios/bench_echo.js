// The baseline's round trip: a bare fetch to a custom scheme that echoes at once.
(async () => {
  const body = JSON.stringify({ name: 'bench' });
  // Each call carries fresh random callback ids, as the launcher's calls do.
  const id = () => String(crypto.getRandomValues(new Uint32Array(1))[0]);
  const headers = () => ({ 'Content-Type': 'application/json', 'Shell-Callback': id(), 'Shell-Error': id(),
                           'Shell-Invoke-Key': '00000000000000000000' });
  const call = () => fetch('ipc://localhost/greet', { method: 'POST', headers: headers(), body }).then((r) => r.json());
  await e2e.report('roundtrip', await e2e.roundTrips(call, Number(new URLSearchParams(location.search).get('n') || 2000)));
})();
