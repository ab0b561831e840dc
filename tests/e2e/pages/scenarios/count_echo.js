// The baseline's calls for the instruction count: a bare fetch to the echo scheme.
(() => {
  const body = JSON.stringify({ name: 'bench' });
  // Each call carries fresh random callback ids, as the launcher's calls do.
  const id = () => String(crypto.getRandomValues(new Uint32Array(1))[0]);
  const headers = () => ({ 'Content-Type': 'application/json', 'Shell-Callback': id(), 'Shell-Error': id(),
                           'Shell-Invoke-Key': '00000000000000000000' });
  e2e.countedCalls(() => fetch('ipc://localhost/greet', { method: 'POST', headers: headers(), body }).then((r) => r.json()), 500);
})();
