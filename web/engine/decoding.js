// Text decoding and file admission: is this file source text, and in which encoding.
//
// A file's content is its bytes, or, for a file of bytes all below 0x80, a text whose
// code units are those bytes: a project source may hand such a file over as text (the
// window's does, as the host sends it), and making bytes of it only to decode them back
// would copy every file twice. Plain ASCII is its own UTF-8, so the text is used as it
// stands wherever the bytes would decode to it; elsewhere (a forced decoder) it is
// turned back into its bytes.

import { trimWhiteSpace } from "./characters.js";

/** Extensions whose files are never taken as text; the built-in ignore list is built from them too. */
export const binaryExtensions = Object.freeze([
  ".png", ".jpg", ".jpeg", ".gif", ".ico", ".bmp", ".webp", ".pdf", ".zip", ".gz", ".tar", ".7z", ".rar",
  ".exe", ".dll", ".so", ".dylib", ".class", ".jar", ".woff", ".woff2", ".ttf", ".otf", ".eot", ".mp3",
  ".mp4", ".avi", ".mov", ".wav", ".ogg", ".doc", ".docx", ".docm", ".xls", ".xlsx", ".xlsm", ".ppt",
  ".pptx", ".pptm", ".odt", ".ods", ".odp", ".rtf", ".psd", ".ai", ".sketch", ".fig", ".blend", ".fbx",
  ".mat", ".sqlite", ".db",
]);

const binaryExtensionSet = new Set(binaryExtensions);

/** The only file types whose content is tested for minification. */
export const minifiableExtensions = Object.freeze(new Set([".js", ".mjs", ".cjs", ".css"]));

const byteOrderMarks = Object.freeze([
  { bytes: [0xef, 0xbb, 0xbf], encoding: "utf-8", length: 3 },
  { bytes: [0xff, 0xfe], encoding: "utf-16le", length: 2 },
  { bytes: [0xfe, 0xff], encoding: "utf-16be", length: 2 },
]);

/** Labels the encoding option accepts by name, and the decoder each selects. */
export const encodingAliases = Object.freeze(new Map([
  ["utf8", "utf-8"], ["utf-8", "utf-8"],
  ["utf16", "utf-16le"], ["utf-16", "utf-16le"], ["utf16le", "utf-16le"], ["utf-16le", "utf-16le"],
  ["utf16be", "utf-16be"], ["utf-16be", "utf-16be"],
  ["gbk", "gb18030"], ["gb2312", "gb18030"], ["gb18030", "gb18030"],
  ["big5", "big5"], ["big-5", "big5"],
  ["latin1", "windows-1252"], ["iso-8859-1", "windows-1252"], ["windows-1252", "windows-1252"],
]));

// The same 500 frequent characters in simplified and in traditional form; GB18030 text is
// scored against the first, Big5 text against the second.
export const simplifiedFrequentChars = [
  "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种",
  "面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本",
  "去把性好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比",
  "或但质气第向道命此变条只没结解问意建月公无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总",
  "次品式活设及管特件长求老头基资边流路级少图山统接知较将组见计别她手角期根论运农指几九区强放决西被干做",
  "必战先回则任取据处队南给色光门即保治北造百规热领七海口东导器压志世金增争济阶油思术极交受联什认六共权",
  "收证改清己美再采转更单风切打白教速花带安场身车例真务具万每目至达走积示议声报斗完类八离华名确才科张信",
  "马节话米整空元况今集温传土许步群广石记需段研界拉林律叫且究观越织装影算低持音众书布复容儿须际商非验连",
  "断深难近矿千周委素技备半办青省列习响约支般史感劳便团往酸历市克何除消构府称太准精值号率族维划选标写存",
  "候毛亲快效斯院查江型眼王按格养易置派层片始却专状育厂京识适属圆包火住调满县局照参红细引听该铁价严龙飞",
].join("");

export const traditionalFrequentChars = [
  "的一是在不了有和人這中大為上個國我以要他時來用們生到作地於出就分對成會可主發年動同工也能下過子說產種",
  "面而方後多定行學法所民得經十三之進著等部度家電力裡如水化高自二理起小物現實加量都兩體制機當使點從業本",
  "去把性好應開它合還因由其些然前外天政四日那社義事平形相全表間樣與關各重新線內數正心反你明看原又麼利比",
  "或但質氣第向道命此變條只沒結解問意建月公無系軍很情者最立代想已通並提直題黨程展五果料象員革位入常文總",
  "次品式活設及管特件長求老頭基資邊流路級少圖山統接知較將組見計別她手角期根論運農指幾九區強放決西被幹做",
  "必戰先回則任取據處隊南給色光門即保治北造百規熱領七海口東導器壓志世金增爭濟階油思術極交受聯什認六共權",
  "收證改清己美再採轉更單風切打白教速花帶安場身車例真務具萬每目至達走積示議聲報斗完類八離華名確才科張信",
  "馬節話米整空元況今集溫傳土許步群廣石記需段研界拉林律叫且究觀越織裝影算低持音眾書布復容兒須際商非驗連",
  "斷深難近礦千周委素技備半辦青省列習響約支般史感勞便團往酸歷市克何除消構府稱太準精值號率族維劃選標寫存",
  "候毛親快效斯院查江型眼王按格養易置派層片始卻專狀育廠京識適屬圓包火住調滿縣局照參紅細引聽該鐵價嚴龍飛",
].join("");

const simplifiedSet = new Set(simplifiedFrequentChars);
const traditionalSet = new Set(traditionalFrequentChars);

const sniffLength = 8192;
const controlShareLimit = 0.3;
const minifiedMinLength = 2000;
const minifiedAverageLine = 300;
const minifiedFewLines = 10;
const minifiedLongLine = 1000;

/** @param {string} path @returns {boolean} */
export function isSourceMap(path) {
  return String(path).toLowerCase().endsWith(".map");
}

/** @param {string} path @returns {boolean} */
export function isMinifiedName(path) {
  return /(?:^|[./-])min\.(?:js|css)$/.test(String(path).toLowerCase());
}

/** @param {string} path @returns {boolean} */
export function hasBinaryExtension(path) {
  // Every entry is a dot followed by no other dot, so a path ends with one exactly when
  // its part from the last dot on is one.
  const lower = String(path).toLowerCase();
  return binaryExtensionSet.has(lower.slice(lower.lastIndexOf(".")));
}

const asciiEncoder = new TextEncoder();
// One buffer serves the sniff of every file given as text.
const sniffBuffer = new Uint8Array(sniffLength);

// Content handed over as a text in place of its bytes.
const isGivenAsText = (content) => typeof content === "string";

/** The bytes of a file's content; a text stands for the bytes of its code units. */
function bytesOf(content) {
  return isGivenAsText(content) ? asciiEncoder.encode(content) : content;
}

// A sample without a NUL or a control byte, which is most text, is never binary: for a
// text, a native search settles that far quicker than a walk over its bytes.
const withoutControls = /^[^\x00-\x06\x0e-\x1f]*$/;

/**
 * Binary when the first 8192 bytes hold a NUL (unless allowed) or more than 30 % control bytes.
 * @param {Uint8Array | string} content the bytes, or the text of bytes below 0x80
 * @param {{ allowNul?: boolean }} [options]
 * @returns {boolean}
 */
export function looksBinary(content, options = {}) {
  const allowNul = options?.allowNul === true;
  let bytes = content;
  if (isGivenAsText(content)) {
    const sample = content.length > sniffLength ? content.slice(0, sniffLength) : content;
    if (withoutControls.test(sample)) return false;
    const { written } = asciiEncoder.encodeInto(sample, sniffBuffer);
    bytes = sniffBuffer.subarray(0, written);
  }
  const length = Math.min(bytes.length, sniffLength);
  if (length === 0) return false;
  let controls = 0;
  for (let index = 0; index < length; index++) {
    const byte = bytes[index];
    if (byte === 0) {
      if (!allowNul) return true;
    } else if (byte < 7 || (byte > 13 && byte < 32)) {
      controls++;
    }
  }
  return controls > length * controlShareLimit;
}

/**
 * Whether a script or style sheet is minified: long on average, or few lines with a very long one.
 * @param {string} text
 * @param {string} path
 * @returns {boolean}
 */
export function looksMinified(text, path) {
  const lower = String(path).toLowerCase();
  const dot = lower.lastIndexOf(".");
  if (dot < 0 || !minifiableExtensions.has(lower.slice(dot))) return false;
  if (text.length < minifiedMinLength) return false;
  const lines = text.split(/\r\n|\r|\n/);
  const average = text.length / lines.length;
  if (average > minifiedAverageLine) return true;
  return lines.length < minifiedFewLines && lines.some((line) => line.length > minifiedLongLine);
}

/** @param {string} label @returns {string} the decoder name the label selects */
export function normalizeEncodingLabel(label) {
  const name = trimWhiteSpace(String(label)).toLowerCase();
  return encodingAliases.get(name) ?? name;
}

/**
 * @param {Uint8Array | string} bytes the bytes, or the text of bytes below 0x80 (which holds no mark)
 * @returns {{ encoding: string, length: number } | null}
 */
export function detectBom(bytes) {
  if (isGivenAsText(bytes)) return null;
  const mark = byteOrderMarks.find(
    (candidate) => bytes.length >= candidate.length && candidate.bytes.every((byte, index) => bytes[index] === byte),
  );
  return mark ? { encoding: mark.encoding, length: mark.length } : null;
}

/** @param {string} text @returns {string} */
export function stripBom(text) {
  return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
}

/** @param {string} text @param {string} list @returns {number} */
export function frequencyScore(text, list) {
  const set = list === simplifiedFrequentChars ? simplifiedSet : list === traditionalFrequentChars ? traditionalSet : new Set(list);
  let score = 0;
  for (const character of text) if (set.has(character)) score++;
  return score;
}

// One decoder per name and mode serves every file: a decode that is not streamed starts
// afresh each time, and making a decoder per file was much of what decoding allocated.
// A strict decoder that has thrown is dropped, never asked again: WebKit's keeps a byte
// of the failed input and puts it in front of its next output.
const decoders = new Map();

function decoderFor(key, encoding, strict) {
  let decoder = decoders.get(key);
  if (decoder === undefined) {
    try {
      decoder = new TextDecoder(encoding, { fatal: strict });
    } catch {
      return null;
    }
    decoders.set(key, decoder);
  }
  return decoder;
}

/**
 * Runs the platform decoder over all bytes; strict fails on a malformed sequence, lenient
 * replaces it with U+FFFD. Gives null for an unknown decoder or a failed strict decode.
 * @param {string} encoding
 * @param {Uint8Array} bytes
 * @param {boolean} strict
 * @returns {string | null}
 */
export function tryDecode(encoding, bytes, strict) {
  const key = (strict ? "strict " : "lenient ") + encoding;
  const decoder = decoderFor(key, encoding, strict);
  if (decoder === null) return null;
  try {
    return decoder.decode(bytes);
  } catch {
    decoders.delete(key);
    return null;
  }
}

/** The content decoded as UTF-8, strictly (null when malformed) or leniently. */
function decodeUtf8(content, strict) {
  return isGivenAsText(content) ? content : tryDecode("utf-8", content, strict);
}

/**
 * UTF-8 with malformed sequences replaced, a leading mark dropped and one more U+FEFF removed:
 * how the project's own small text files (settings, .gitignore) are read.
 * @param {Uint8Array | string} content the bytes, or the text of bytes below 0x80
 * @returns {string}
 */
export function decodeUtf8Lenient(content) {
  return stripBom(decodeUtf8(content, false));
}

function decoded(text, encoding, hadErrors, forced) {
  return { text: stripBom(text), encoding, hadErrors, forced };
}

/**
 * Decodes with the forced encoding, or finds it: mark, strict UTF-8, then GB18030 against Big5
 * by frequent characters, else lenient UTF-8 marked as untrustworthy.
 * @param {Uint8Array | string} bytes the bytes, or the text of bytes below 0x80
 * @param {{ encoding?: string }} [options]
 * @returns {{ text: string, encoding: string, hadErrors: boolean, forced: boolean }}
 */
export function decodeText(bytes, options = {}) {
  const label = options?.encoding;
  if (label !== undefined && label !== null && label !== "" && label !== "auto") {
    // A forced decoder need not map bytes below 0x80 to themselves (UTF-16 does not).
    const encoding = normalizeEncodingLabel(label);
    const text = tryDecode(encoding, bytesOf(bytes), false);
    if (text === null) throw new Error("Unsupported encoding: " + label);
    return decoded(text, encoding, text.includes("\uFFFD"), true);
  }

  const mark = detectBom(bytes);
  if (mark) return decoded(tryDecode(mark.encoding, bytes, false), mark.encoding, false, false);

  const utf8 = decodeUtf8(bytes, true);
  if (utf8 !== null) return decoded(utf8, "utf-8", false, false);

  const gb18030 = tryDecode("gb18030", bytes, true);
  const big5 = tryDecode("big5", bytes, true);
  if (gb18030 !== null && big5 !== null) {
    const simplified = frequencyScore(gb18030, simplifiedFrequentChars);
    const traditional = frequencyScore(big5, traditionalFrequentChars);
    return traditional > simplified ? decoded(big5, "big5", false, false) : decoded(gb18030, "gb18030", false, false);
  }
  if (gb18030 !== null) return decoded(gb18030, "gb18030", false, false);
  if (big5 !== null) return decoded(big5, "big5", false, false);

  return decoded(tryDecode("utf-8", bytes, false), "utf-8", true, false);
}

const beyondAscii = /[^\x00-\x7f]/;
const beyondByte = /[^\x00-\xff]/;

/**
 * The content as the rest of admission takes it: bytes, or a text of code units below
 * 0x80. A text with other code units is made into the bytes it stands for, one a code
 * unit; one with a code unit above 0xFF stands for none and is refused.
 */
function admissibleContent(content) {
  if (!isGivenAsText(content) || !beyondAscii.test(content)) return content;
  if (beyondByte.test(content)) throw new Error("the content is a text with a character that is no byte");
  return Uint8Array.from(content, (character) => character.charCodeAt(0));
}

/**
 * Decides whether one file is source text and, when it is, gives its decoded text.
 * `content` may be a text, with the outcome of the bytes of its code units.
 * @param {{ path: string, bytes: Uint8Array | string, encoding?: string }} input
 * @returns {{ skip: true, reason: string, encoding?: string } | { skip: false, text: string, encoding: string, hadErrors: false }}
 */
export function admitFile({ path, bytes: content, encoding }) {
  if (isSourceMap(path)) return { skip: true, reason: "source map" };
  if (isMinifiedName(path)) return { skip: true, reason: "minified file name" };
  if (hasBinaryExtension(path)) return { skip: true, reason: "binary extension" };
  const bytes = admissibleContent(content);
  if (!detectBom(bytes) && looksBinary(bytes)) return { skip: true, reason: "binary content" };
  const result = decodeText(bytes, { encoding });
  if (result.hadErrors) {
    return { skip: true, reason: "undecodable content (" + result.encoding + ")", encoding: result.encoding };
  }
  if (looksMinified(result.text, path)) return { skip: true, reason: "minified content" };
  return { skip: false, text: result.text, encoding: result.encoding, hadErrors: false };
}
