// Local page: links that the test clicks for real, then the opener namespace with good and bad
// input. The test checks what reached the desktop's handler and the file manager.
(async () => {
  const style = 'position: fixed; left: 200px; font-size: 48px; padding: 20px;';
  document.body.innerHTML = `
    <a id="blank" href="HTTPS://Example.TEST" target="_blank" style="${style} top: 100px">new window</a>
    <a id="plain" href="${e2eHost}/landed.html" style="${style} top: 300px">same window</a>`;
  const clicks = [];
  // Registered after the link-click script's own listener, so it sees what that one did.
  window.addEventListener('click', (event) => {
    const link = event.target.closest('a');
    clicks.push({ id: link && link.id, prevented: event.defaultPrevented });
  });
  const centre = (id) => {
    const r = document.getElementById(id).getBoundingClientRect();
    return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
  };
  await window.e2e.report('links', { blank: centre('blank'), plain: centre('plain') });

  await window.e2e.proceed('clicked');
  await window.e2e.report('clicks', { clicks, href: location.href });

  const values = await (await fetch(`${e2eHost}/values.json`, { cache: 'no-store' })).json();
  const { opener } = window.__SHELL__;
  const settle = (promise) => window.e2e.settle(promise, 30000);
  await window.e2e.report('revealed', await settle(opener.revealItemInDir(values.paths)));

  await window.e2e.proceed('without-file-manager');
  await window.e2e.report('revealed-alone', await settle(opener.revealItemInDir(values.paths[0])));

  await window.e2e.proceed('bad-input');
  const huge = 'a'.repeat(1 << 20);
  await window.e2e.report('bad-input', {
    file: await settle(opener.openUrl('file:///etc/passwd')),
    withProgram: await settle(opener.openUrl('https://example.test/', 'firefox')),
    capitals: await settle(opener.openUrl('HTTPS://EXAMPLE.TEST/')),
    zero: await settle(opener.openUrl('https://example.test/\u0000.evil.test')),
    hugeFile: (await settle(opener.openUrl(`file:///${huge}`))).value.length,
    hugeLink: await settle(opener.openUrl(`https://example.test/${huge}`)),
    noHandler: await settle(opener.openUrl('tel:+15551234')),
    missing: await settle(opener.revealItemInDir(values.missing)),
    zeroPath: await settle(opener.revealItemInDir(`${values.paths[0]}\u0000`)),
    hugePath: await settle(opener.revealItemInDir(`/${huge}`)),
    empty: await settle(opener.revealItemInDir([])),
    root: await settle(opener.revealItemInDir('/')),
    openPath: await settle(opener.openPath(values.paths[0])),
  });

  await window.e2e.proceed('navigate');
  await window.e2e.report('navigate', location.href);
})();
