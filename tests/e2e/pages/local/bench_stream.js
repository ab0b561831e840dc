// The launcher's large message: `bench_stream` sends 16 MiB through a channel to the page.
(async () => {
  const { Channel, invoke } = window.__SHELL__.core;
  const size = e2e.bulkBytes;
  const receive = () => new Promise((resolve, reject) => {
    const onData = new Channel((data) => {
      if (data.byteLength === size) resolve();
      else reject(new Error(`got ${data.byteLength} bytes`));
    });
    invoke('bench_stream', { size, onData }).catch(reject);
  });
  try {
    await e2e.report('bulk', await e2e.messageTimes(receive));
  } catch (e) {
    await e2e.report('bulk', String(e));
  }
})();
