// The baseline's large message: a bare fetch of 16 MiB from a custom scheme that answers at once.
(async () => {
  const size = e2e.bulkBytes;
  const receive = async () => {
    const data = await fetch(`bulk://localhost/${size}`).then((r) => r.arrayBuffer());
    if (data.byteLength !== size) throw new Error(`got ${data.byteLength} bytes`);
  };
  try {
    await e2e.report('bulk', await e2e.messageTimes(receive));
  } catch (e) {
    await e2e.report('bulk', String(e));
  }
})();
