// The file system holds names of at most 255 bytes (UTF-8 on Linux). A longer document
// name would fail only when the document is written, in the system's words and about a
// path the user never chose, so the window refuses it before any work.

export const fileNameLimitBytes = 255;
export const fileNameTooLongText = `文件名过长：超过 ${fileNameLimitBytes} 字节，请缩短软件名称或版本。`;

const utf8 = new TextEncoder();

/** True when `name` takes more bytes of UTF-8 than a file name may. */
export function fileNameTooLong(name) {
  return utf8.encode(name).length > fileNameLimitBytes;
}
