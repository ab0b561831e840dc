// Reads back what scenario store left, after a restart on the same profile.
(async () => {
  const idb = await new Promise((resolve) => {
    const open = indexedDB.open('quillmar-e2e', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('saves');
    open.onsuccess = () => {
      const get = open.result.transaction('saves').objectStore('saves').get('slot-1');
      get.onsuccess = () => resolve(get.result ?? null);
      get.onerror = () => resolve(String(get.error));
    };
    open.onerror = () => resolve(String(open.error));
  });
  await (await fetch('/cached/kept.js')).text();
  await e2e.report('recalled', {
    cookie: document.cookie,
    local: localStorage.getItem('progress'),
    idb,
  });
})();
