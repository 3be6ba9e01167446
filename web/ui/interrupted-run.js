// After the page's web process has ended (a crash, the system's out-of-memory killer),
// the host loads the page again with this mark on its address, and the window says
// once that whatever was under way has been lost.

export const interruptedMark = '#interrupted';
export const interruptedText = '上次运行已中断：页面进程意外退出，窗口已重新载入。';

/**
 * The notice for a page loaded again after its process ended, or ''. The mark comes
 * off the address, so the notice is shown once only.
 */
export function takeInterruptedNotice(page = globalThis.window) {
  const location = page?.location;
  if (location?.hash !== interruptedMark) return '';
  page.history.replaceState(null, '', location.pathname + location.search);
  return interruptedText;
}
