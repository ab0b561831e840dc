// 100,000 channel messages of mixed kinds (`bench_messages`): inline, parked, and every
// 10,000th 16 MiB, in three rounds. Each carries its index: none may be lost, repeated or out
// of order.
(async () => {
  const { Channel, invoke } = window.__SHELL__.core;
  const n = 100000;
  const expectedSize = (i) => (i % 10000 === 9999 ? 16 << 20 : i % 100 === 51 ? 4096 : 16);

  const receiveAll = async () => {
    const start = performance.now();
    let next = 0;
    let bytes = 0;
    const faults = [];
    const fault = (text) => { if (faults.length < 10) faults.push(text); };
    const all = new Promise((resolve) => {
      const onData = new Channel((message) => {
        let i = message.i;
        if (message instanceof ArrayBuffer) {
          bytes += message.byteLength;
          i = new DataView(message).getUint32(0, true);
          if (message.byteLength !== expectedSize(i)) fault(`message ${i} has ${message.byteLength} bytes`);
        }
        if (i !== next) fault(`got ${i} where ${next} was due`);
        next += 1;
        if (next === n) resolve();
      });
      invoke('bench_messages', { count: n, onData }).catch((e) => fault(String(e)));
    });
    await Promise.race([all, new Promise((resolve) => setTimeout(resolve, 300000))]);
    return { n, received: next, faults, ms: performance.now() - start, bytes };
  };

  await e2e.report('ready', true);
  for (let round = 0; round < 3; round++) {
    await e2e.proceed(`go${round}`);
    await e2e.report(`done${round}`, await receiveAll());
  }
})();
