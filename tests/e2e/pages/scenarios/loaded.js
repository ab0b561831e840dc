// Tells the test when the page has loaded (start-up benchmark).
addEventListener('load', () => e2e.report('loaded', performance.now()));
