// A download started one way (the test names it in values.json), and the page's own state: the
// test asks, after each step, where the page is and whether its state survived.
(async () => {
  const { way } = await (await fetch('/values.json')).json();
  const state = `kept-${Math.random()}`;
  window.pageState = state;  // what a navigation away would lose
  const center = (element) => {
    const r = element.getBoundingClientRect();
    return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
  };
  const link = (id, attributes, top) => {
    document.body.insertAdjacentHTML('beforeend', `<a id="${id}" ${attributes} ` +
      `style="position: fixed; left: 200px; top: ${top}px; font-size: 48px; padding: 20px">${id}</a>`);
    return center(document.getElementById(id));
  };
  const ready = {};
  if (way === 'frame') {
    // An embedded document that is a file to save, as an advertisement's frame could be.
    const frame = document.createElement('iframe');
    frame.src = '/attachment/framed.bin?token=s3cret';
    document.body.append(frame);
  } else if (way === 'script') {
    // A link with a download attribute, clicked by the page's script alone.
    const a = document.createElement('a');
    a.href = '/bytes/scripted.bin?token=s3cret';
    a.download = 'scripted.bin';
    document.body.append(a);
    a.click();
  } else if (way === 'frame-click') {
    // A download link inside an embedded document, which the player clicks; then one of the
    // game's own.
    const frame = document.createElement('iframe');
    frame.style = 'position: fixed; left: 200px; top: 300px; width: 600px; height: 200px; border: 0';
    frame.srcdoc = '<a id="inner" href="/bytes/framed.bin?token=s3cret" download ' +
      'style="font-size: 48px; padding: 20px">inner</a>';
    const loaded = new Promise((resolve) => frame.addEventListener('load', resolve));
    document.body.append(frame);
    await loaded;
    const inner = center(frame.contentDocument.getElementById('inner'));
    ready.inner = { x: inner.x + 200, y: inner.y + 300 };
    ready.save = link('save', 'href="/bytes/save.bin?token=s3cret" download', 100);
  } else if (way === 'click') {
    // A link with a download attribute, and a link to a response the server marks to be saved.
    ready.save = link('save', 'href="/bytes/save.bin?token=s3cret" download', 100);
    ready.report = link('report', 'href="/attachment/report.bin?token=s3cret"', 250);
    // A save button: the game's script makes the file and its link when the player clicks.
    const bytes = await (await fetch('/bytes/export.bin')).blob();
    document.body.insertAdjacentHTML('beforeend', '<button id="export" style="position: fixed; ' +
      'left: 200px; top: 400px; font-size: 48px; padding: 20px">export</button>');
    const button = document.getElementById('export');
    button.addEventListener('click', () => {
      const a = document.createElement('a');
      a.href = URL.createObjectURL(bytes);
      a.download = 'export.bin';
      a.click();
    });
    ready.export = center(button);
  }
  await e2e.report('ready', ready);
  // The top document sent to a file to save by its script, not by the player.
  if (way === 'navigate') location.href = '/attachment/navigated.bin?token=s3cret';
  for (let step = 0; ; ) {
    try {
      await e2e.proceed(`check-${step}`);
      await e2e.report(`check-${step}`, { href: location.href, kept: window.pageState === state });
      step += 1;
    } catch {
      // The engine cancels the document's requests in flight when a navigation begins, even one
      // that is then refused: ask again.
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
})();
