// Drives the window's form in the page (pass it to app.run): shared by the tests that
// go the user's way from the form to the saved document.

// Fills the form the way typing does (one input event per field), presses start and
// waits for the run to end. Gives every feedback line seen on the way and at the end,
// and when each was first seen, in ms from the press.
export async function runInWindow({
  directory,
  name = '',
  version = '',
  format = 'docx',
  headerEnabled = false,
  pageNumberEnabled = false,
}) {
  const type = (input, text) => {
    input.value = text;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };
  const [nameField, versionField] = document.querySelectorAll(
    '.desktop-header-settings > label:not(.desktop-check) > input',
  );
  type(document.querySelector('.desktop-row > input'), directory);
  type(nameField, name);
  type(versionField, version);
  const [headerSwitch, pageNumberSwitch] = document.querySelectorAll('.desktop-check > input');
  if (headerSwitch.checked !== headerEnabled) headerSwitch.click();
  if (pageNumberSwitch.checked !== pageNumberEnabled) pageNumberSwitch.click();
  document.querySelector(`.desktop-radio > input[value=${format}]`).click();
  await new Promise((resolve) => setTimeout(resolve, 50));

  const feedback = document.querySelector('.desktop-feedback');
  const seen = new Set();
  const firstSeenMs = {};
  let pressedAt = performance.now();
  const record = () => {
    for (const line of feedback.children) {
      const key = `${line.className}|${line.textContent}`;
      if (!seen.has(key)) firstSeenMs[key] = performance.now() - pressedAt;
      seen.add(key);
    }
  };
  const observer = new MutationObserver(record);
  observer.observe(feedback, { childList: true, subtree: true, characterData: true });
  const start = document.querySelector('button.primary');
  pressedAt = performance.now();
  start.click();
  await new Promise((resolve) => setTimeout(resolve, 0));
  record();
  while (start.disabled) await new Promise((resolve) => setTimeout(resolve, 20));
  await new Promise((resolve) => setTimeout(resolve, 50));
  record();
  observer.disconnect();
  return {
    seen: [...seen],
    firstSeenMs,
    final: [...feedback.children].map((line) => [line.className, line.textContent]),
    startLabel: start.textContent.trim(),
  };
}
