// The baseline's calls for the instruction count: a bare fetch to the echo scheme.
(() => {
  const body = JSON.stringify({ name: 'bench' });
  const headers = { 'Content-Type': 'application/json', 'Shell-Callback': '1', 'Shell-Error': '2',
                    'Shell-Invoke-Key': '00000000000000000000' };
  e2e.countedCalls(() => fetch('ipc://localhost/greet', { method: 'POST', headers, body }).then((r) => r.json()), 500);
})();
