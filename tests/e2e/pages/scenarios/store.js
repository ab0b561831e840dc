// Leaves what a logged-in player leaves: a cookie, a local-storage value, an IndexedDB record and
// a cached file; the test then restarts the launcher on the same profile (scenario recall).
(async () => {
  document.cookie = 'session=kept-cookie; Max-Age=86400; Path=/; Secure; SameSite=Lax';
  localStorage.setItem('progress', 'level-7');
  const db = await new Promise((resolve, reject) => {
    const open = indexedDB.open('quillmar-e2e', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('saves');
    open.onsuccess = () => resolve(open.result);
    open.onerror = () => reject(open.error);
  });
  await new Promise((resolve, reject) => {
    const tx = db.transaction('saves', 'readwrite');
    tx.objectStore('saves').put({ slot: 1, gold: 1234 }, 'slot-1');
    tx.oncomplete = resolve;
    tx.onerror = () => reject(tx.error);
  });
  db.close();
  await (await fetch('/cached/kept.js')).text();
  await e2e.report('stored', { cookie: document.cookie, local: localStorage.getItem('progress') });
})();
