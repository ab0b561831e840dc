// Greets through the launcher's own `greet` command, which only local pages may call.
let greetInputEl;
let greetMsgEl;

async function greet() {
  greetMsgEl.textContent = await window.__SHELL__.core.invoke("greet", {
    name: greetInputEl.value,
  });
}

window.addEventListener("DOMContentLoaded", () => {
  greetInputEl = document.querySelector("#greet-input");
  greetMsgEl = document.querySelector("#greet-msg");
  document.querySelector("#greet-form").addEventListener("submit", (e) => {
    e.preventDefault();
    greet();
  });
});
