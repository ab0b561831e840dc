// The launcher's error page: Retry and Quit, and the countdown to the next automatic attempt.
// The page has no bridge; its only way to the launcher is two requests to its own origin, which
// the launcher accepts from this page only.
(() => {
  const main = document.querySelector('main');
  const hint = document.getElementById('error-retry');
  const act = (what) => fetch(`/${what}`, { method: 'POST' }).catch(() => {});

  document.getElementById('retry').addEventListener('click', () => {
    hint.textContent = 'Trying again…';
    act('retry');
  });
  document.getElementById('quit').addEventListener('click', () => act('quit'));

  // The launcher retries by itself; the page only shows when.
  let seconds = Number(main.dataset.retryIn);
  if (!Number.isFinite(seconds) || seconds < 0 || main.dataset.retryIn === '') return;
  const show = () => {
    hint.textContent = seconds > 0 ? `Trying again in ${seconds} s…` : 'Trying again…';
  };
  show();
  const timer = setInterval(() => {
    seconds -= 1;
    show();
    if (seconds <= 0) clearInterval(timer);
  }, 1000);
})();
