import { test } from "node:test";
import assert from "node:assert/strict";
import { isDeepStrictEqual } from "node:util";
import {
  admitFile, binaryExtensions, decodeText, detectBom, encodingAliases, frequencyScore, hasBinaryExtension,
  isMinifiedName, isSourceMap, looksBinary, looksMinified, minifiableExtensions, normalizeEncodingLabel,
  simplifiedFrequentChars, stripBom, traditionalFrequentChars, tryDecode,
} from "../../../web/engine/decoding.js";

const utf8 = (text) => new TextEncoder().encode(text);
const bytes = (...values) => new Uint8Array(values.flat());

// Byte pairs for a few characters, found by asking the decoder itself over the plain
// two-byte ranges where the platform decoders and the web standard agree.
function encodeWith(encoding, text, leads, trails) {
  const decoder = new TextDecoder(encoding, { fatal: true });
  const out = [];
  for (const character of text) {
    let pair = null;
    for (let lead = leads[0]; lead <= leads[1] && !pair; lead++) {
      for (let trail = trails[0]; trail <= trails[1] && !pair; trail++) {
        if (trail > 0x7e && trail < 0xa1) continue;
        if (decoder.decode(bytes(lead, trail)) === character) pair = [lead, trail];
      }
    }
    assert.ok(pair, `no ${encoding} pair for ${character}`);
    out.push(...pair);
  }
  return new Uint8Array(out);
}
const gbk = (text) => encodeWith("gb18030", text, [0xb0, 0xf7], [0xa1, 0xfe]);
const big5 = (text) => encodeWith("big5", text, [0xa4, 0xc6], [0x40, 0xfe]);

test("every entry of the fixed tables takes effect", () => {
  for (const extension of binaryExtensions) {
    assert.equal(hasBinaryExtension(`dir/x${extension.toUpperCase()}`), true, extension);
    assert.equal(hasBinaryExtension(`dir/x${extension}.txt`), false, extension);
  }
  const oneLongLine = "var a=1;".repeat(2000);
  for (const extension of minifiableExtensions) {
    assert.equal(looksMinified(oneLongLine, `dist/app${extension.toUpperCase()}`), true, extension);
  }
  assert.equal(looksMinified(oneLongLine, "dist/app.ts"), false);
  // Each alias, in any letter case and with blanks, selects a decoder that reads its own text.
  const samples = {
    "utf-8": [utf8("中文"), "中文"], "utf-16le": [bytes(0x2d, 0x4e), "中"], "utf-16be": [bytes(0x4e, 0x2d), "中"],
    gb18030: [gbk("中文"), "中文"], big5: [big5("中文"), "中文"], "windows-1252": [bytes(0x63, 0xe9), "cé"],
  };
  for (const [alias, encoding] of encodingAliases) {
    assert.equal(normalizeEncodingLabel(` ${alias.toUpperCase()} `), encoding, alias);
    const [sample, text] = samples[encoding];
    assert.equal(tryDecode(encoding, sample, true), text, alias);
  }
  // Each frequency list holds 500 distinct Han characters, and scores its own script higher.
  for (const list of [simplifiedFrequentChars, traditionalFrequentChars]) {
    const characters = [...list];
    assert.equal(new Set(characters).size, 500);
    for (const character of characters) assert.match(character, /^\p{Script=Han}$/u);
  }
  assert.ok(frequencyScore("这是中文的程序", simplifiedFrequentChars) > frequencyScore("这是中文的程序", traditionalFrequentChars));
  assert.ok(frequencyScore("這是中文的程式", traditionalFrequentChars) > frequencyScore("這是中文的程式", simplifiedFrequentChars));
});

test("path tests", () => {
  const cases = [
    // path, isSourceMap, isMinifiedName, hasBinaryExtension
    ["dist/app.js.map", true, false, false],
    ["a/B.MAP", true, false, false],
    ["a.min.js.map", true, false, false],
    ["x/app.min.js", false, true, false],
    ["lib-min.css", false, true, false],
    ["min.js", false, true, false],
    ["deep/min.CSS", false, true, false],
    ["a_min.js", false, false, false],
    ["admin.js", false, false, false],
    ["a.min.mjs", false, false, false],
    ["Pic.PNG", false, false, true],
    ["backup.tar.gz", false, false, true],
    [".db", false, false, true],
    ["notes.docx", false, false, true],
    ["mapping.c", false, false, false],
    ["graph.sog", false, false, false],
    ["a.png.c", false, false, false],
  ];
  for (const [path, sourceMap, minifiedName, binary] of cases) {
    assert.equal(isSourceMap(path), sourceMap, `isSourceMap ${path}`);
    assert.equal(isMinifiedName(path), minifiedName, `isMinifiedName ${path}`);
    assert.equal(hasBinaryExtension(path), binary, `hasBinaryExtension ${path}`);
  }
});

test("looksBinary sniffs the first 8192 bytes", () => {
  const text = (length, fill = 0x61) => new Array(length).fill(fill);
  const cases = [
    ["empty", bytes(), {}, false],
    ["three controls in ten", bytes(1, 2, 3, text(7)), {}, false],
    ["four controls in ten", bytes(1, 2, 3, 4, text(6)), {}, true],
    ["escape counts", bytes(27, 27, 27, 27, text(6)), {}, true],
    ["bytes 14 and 31 count", bytes(14, 31, 14, 31, text(6)), {}, true],
    ["tab, form feed, DEL do not", bytes(9, 12, 127, 7, 8, 11, 13, 10, 9, 9), {}, false],
    ["a NUL decides", bytes(text(100), 0, text(100)), {}, true],
    ["allowed NUL neither decides nor counts", bytes(0, 0, 0, 0, 1, 2, 3, text(3)), { allowNul: true }, false],
    ["NUL past the sample", bytes(text(8192), 0), {}, false],
    ["NUL at the sample's end", bytes(text(8191), 0), {}, true],
    ["controls only past the sample", bytes(text(8192), new Array(9000).fill(1)), {}, false],
    ["high bytes are text", bytes(new Array(20).fill(0xff)), {}, false],
  ];
  for (const [label, input, options, expected] of cases) assert.equal(looksBinary(input, options), expected, label);
  assert.equal(looksBinary(bytes(0, 0x61)), true);
});

test("looksMinified", () => {
  const lines = (count, length, breakText = "\n") => Array.from({ length: count }, () => "x".repeat(length)).join(breakText);
  const nineWithLongOne = ["y".repeat(1200), ...Array.from({ length: 8 }, () => "x".repeat(161))].join("\n");
  const tenWithLongOne = ["y".repeat(1200), ...Array.from({ length: 9 }, () => "x".repeat(143))].join("\n");
  assert.equal(nineWithLongOne.length, 2496);
  assert.equal(tenWithLongOne.length, 2496);
  const cases = [
    ["1999 units on one line", "x".repeat(1999), "a.js", false],
    ["2000 units on one line", "x".repeat(2000), "a.js", true],
    ["nine lines with a 1200-unit one", nineWithLongOne, "a.js", true],
    ["ten lines with a 1200-unit one", tenWithLongOne, "a.js", false],
    ["average just over 300", lines(7, 300, "\n") + "x".repeat(10), "a.css", true],
    ["average exactly 300", lines(10, 299), "a.cjs", false],
    ["a trailing break adds an empty line", "x".repeat(2400) + "\n", "a.mjs", true],
    ["CR LF counts as one break", lines(8, 299, "\r\n"), "A.JS", true],
    ["lone CR breaks lines", lines(20, 200, "\r"), "a.js", false],
    ["TypeScript is never tested", "x".repeat(5000), "a.ts", false],
    ["HTML is never tested", "x".repeat(5000), "a.html", false],
    ["no dot in the path", "x".repeat(5000), "js", false],
    ["the type comes from the last dot of the path", "x".repeat(5000), "min.js/notes", false],
  ];
  for (const [label, text, path, expected] of cases) assert.equal(looksMinified(text, path), expected, label);
});

test("labels, marks and scores", () => {
  const labels = [
    [" GBK ", "gb18030"], ["\u3000Big-5\n", "big5"], ["UTF16", "utf-16le"], ["utf-16BE", "utf-16be"],
    ["Latin1", "windows-1252"], ["ISO-8859-1", "windows-1252"], ["gb2312", "gb18030"], ["Shift_JIS", "shift_jis"],
    ["  ", ""],
  ];
  for (const [label, expected] of labels) assert.equal(normalizeEncodingLabel(label), expected, label);

  const marks = [
    [bytes(0xef, 0xbb, 0xbf), { encoding: "utf-8", length: 3 }],
    [bytes(0xff, 0xfe, 0, 0), { encoding: "utf-16le", length: 2 }],
    [bytes(0xfe, 0xff, 0, 0x41), { encoding: "utf-16be", length: 2 }],
    [bytes(0xef, 0xbb), null],
    [bytes(0xff), null],
    [bytes(), null],
    [bytes(0x41, 0xef, 0xbb, 0xbf), null],
  ];
  for (const [input, expected] of marks) assert.deepEqual(detectBom(input), expected, [...input].join());

  assert.equal(stripBom("\uFEFF\uFEFFa"), "\uFEFFa");
  assert.equal(stripBom("a\uFEFF"), "a\uFEFF");
  assert.equal(frequencyScore("的的的的的的的的的的x", simplifiedFrequentChars), 10);
  assert.equal(frequencyScore("这這", simplifiedFrequentChars), 1);
  assert.equal(frequencyScore("这這", traditionalFrequentChars), 1);
  assert.equal(frequencyScore("\u{20000}abc", simplifiedFrequentChars), 0);
});

test("tryDecode", () => {
  const cases = [
    ["utf-8", bytes(0xef, 0xbb, 0xbf, 0xef, 0xbb, 0xbf, 0x41), true, "\uFEFFA"],
    ["utf-8", bytes(0x41, 0xff), true, null],
    ["utf-8", bytes(0x41, 0xff), false, "A\uFFFD"],
    ["utf-16le", bytes(0xff, 0xfe, 0x41, 0), true, "A"],
    ["utf-16be", bytes(0xfe, 0xff, 0, 0x41), false, "A"],
    // GB18030 has its own encoding of U+FEFF, which its decoder passes through.
    ["gb18030", bytes(0x84, 0x31, 0x95, 0x33, 0x41), true, "\uFEFFA"],
    ["gb18030", bytes(0xd6, 0xd0), true, "中"],
    ["gb18030", bytes(0xd6), true, null],
    ["big5", bytes(0xa4, 0xa4), true, "中"],
    ["big5", bytes(0xa4), true, null],
    ["windows-1252", bytes(0x63, 0x61, 0x66, 0xe9), true, "café"],
    ["no-such-decoder", bytes(0x41), false, null],
    ["auto", bytes(0x41), false, null],
  ];
  for (const [encoding, input, strict, expected] of cases) {
    assert.equal(tryDecode(encoding, input, strict), expected, `${encoding} ${[...input].join()}`);
  }
});

test("each decode starts afresh, whatever the one before left unfinished", () => {
  // Carried over, the first input's unfinished sequence or its mark would change the second.
  const cases = [
    ["utf-8", false, bytes(0x41, 0xe4, 0xb8), "A\uFFFD", bytes(0xad, 0x42), "\uFFFDB"],
    ["utf-8", true, bytes(0xe4, 0xb8), null, bytes(0xad), null],
    ["utf-8", true, bytes(0xef, 0xbb, 0xbf, 0x41), "A", bytes(0xef, 0xbb, 0xbf, 0x42), "B"],
    ["gb18030", true, bytes(0xd6), null, bytes(0xd0), null],
    ["big5", false, bytes(0xa4), "\uFFFD", bytes(0x41), "A"],
  ];
  for (const [encoding, strict, first, firstText, second, secondText] of cases) {
    const label = `${encoding} ${strict ? "strict" : "lenient"} ${[...first].join()} then ${[...second].join()}`;
    assert.equal(tryDecode(encoding, first, strict), firstText, label);
    assert.equal(tryDecode(encoding, second, strict), secondText, label);
  }
});

test("decodeText detects or forces the encoding", () => {
  const simplifiedText = gbk("这是中文的程序");
  const traditionalText = big5("這是中文的程式");
  // Both byte runs decode in either encoding; the frequent characters settle it.
  assert.notEqual(tryDecode("big5", simplifiedText, true), null);
  assert.notEqual(tryDecode("gb18030", traditionalText, true), null);
  const rare = gbk("蝌蚪蜻蜓");
  assert.equal(frequencyScore(tryDecode("gb18030", rare, true), simplifiedFrequentChars), 0);
  assert.equal(frequencyScore(tryDecode("big5", rare, true), traditionalFrequentChars), 0);

  const detected = (text, encoding, hadErrors = false) => ({ text, encoding, hadErrors, forced: false });
  const forced = (text, encoding, hadErrors = false) => ({ text, encoding, hadErrors, forced: true });
  const cases = [
    ["empty", bytes(), {}, detected("", "utf-8")],
    ["ASCII", utf8("int main() {}\n"), {}, detected("int main() {}\n", "utf-8")],
    ["UTF-8", utf8("中文\n"), { encoding: "auto" }, detected("中文\n", "utf-8")],
    ["empty option is detection", utf8("x"), { encoding: "" }, detected("x", "utf-8")],
    ["null option is detection", utf8("x"), { encoding: null }, detected("x", "utf-8")],
    ["two leading marks", utf8("\uFEFF\uFEFFx"), {}, detected("x", "utf-8")],
    ["only one extra U+FEFF goes", utf8("\uFEFF\uFEFF\uFEFFx"), {}, detected("\uFEFFx", "utf-8")],
    ["UTF-8 mark with a malformed byte", bytes(0xef, 0xbb, 0xbf, 0x61, 0xff), {}, detected("a\uFFFD", "utf-8")],
    ["UTF-16LE mark and NULs", bytes(0xff, 0xfe, 0, 0), {}, detected("\u0000", "utf-16le")],
    ["UTF-16LE with a second mark", bytes(0xff, 0xfe, 0xff, 0xfe, 0x41, 0), {}, detected("A", "utf-16le")],
    ["UTF-16BE mark", bytes(0xfe, 0xff, 0x4e, 0x2d), {}, detected("中", "utf-16be")],
    ["GB18030 by score", simplifiedText, {}, detected("这是中文的程序", "gb18030")],
    ["Big5 by score", traditionalText, {}, detected("這是中文的程式", "big5")],
    ["equal scores go to GB18030", rare, {}, detected("蝌蚪蜻蜓", "gb18030")],
    ["only GB18030 decodes, score 0", bytes(0x81, 0x30, 0x81, 0x30), {}, detected("\u0080", "gb18030")],
    ["GB18030 mark character stripped", bytes(0x84, 0x31, 0x95, 0x33, 0xd6, 0xd0), {}, detected("中", "gb18030")],
    ["nothing decodes strictly", bytes(0x63, 0x61, 0x66, 0xe9, 0x20, 0x61, 0x75), {}, detected("caf\uFFFD au", "utf-8", true)],
    ["forced latin1", bytes(0x63, 0x61, 0x66, 0xe9, 0x20, 0x61, 0x75), { encoding: "latin1" }, forced("café au", "windows-1252")],
    ["forced GBK with blanks", simplifiedText, { encoding: " GBK " }, forced("这是中文的程序", "gb18030")],
    ["forced Big5 on GB bytes", bytes(0xd6, 0xd0), { encoding: "BIG5" }, forced(tryDecode("big5", bytes(0xd6, 0xd0), false), "big5")],
    ["forced UTF-8 with a malformed byte", bytes(0x61, 0xff), { encoding: "utf8" }, forced("a\uFFFD", "utf-8", true)],
    ["forced UTF-8 with a real U+FFFD", utf8("a\uFFFD"), { encoding: "utf-8" }, forced("a\uFFFD", "utf-8", true)],
    ["forced UTF-16 drops the mark", bytes(0xff, 0xfe, 0x41, 0), { encoding: "utf16" }, forced("A", "utf-16le")],
    ["forced label beyond the aliases", bytes(0x82, 0xa0), { encoding: "Shift_JIS" }, forced("あ", "shift_jis")],
  ];
  for (const [label, input, options, expected] of cases) assert.deepEqual(decodeText(input, options), expected, label);

  for (const label of ["Auto", "AUTO", " auto", "klingon"]) {
    assert.throws(() => decodeText(utf8("x"), { encoding: label }), { message: "Unsupported encoding: " + label }, label);
  }
});

test("admitFile refuses in its order and admits source text", () => {
  const latin1Text = bytes(0x63, 0x61, 0x66, 0xe9, 0x20, 0x61, 0x75);
  const binary = bytes(0, 1, 2, 3);
  const minifiedJs = ["y".repeat(1200), ...Array.from({ length: 8 }, () => "x".repeat(161))].join("\n");
  const refused = (reason, encoding) => (encoding ? { skip: true, reason, encoding } : { skip: true, reason });
  const admitted = (text, encoding) => ({ skip: false, text, encoding, hadErrors: false });
  const cases = [
    ["app.min.js.map", binary, "auto", refused("source map")],
    ["x/app.min.js", binary, "auto", refused("minified file name")],
    ["lib-min.css", utf8("a{}"), "auto", refused("minified file name")],
    ["logo.min.png", binary, "auto", refused("binary extension")],
    ["Pic.PNG", utf8("text"), "auto", refused("binary extension")],
    ["a.c", utf8("a\0b\0"), "auto", refused("binary content")],
    ["a.c", bytes(0xff, 0xfe, 0x61, 0, 0x62, 0), "auto", admitted("ab", "utf-16le")],
    ["a.c", bytes(0xef, 0xbb, 0xbf, 1, 2, 3, 4, 5), "auto", admitted("\u0001\u0002\u0003\u0004\u0005", "utf-8")],
    ["a.c", bytes(0xef, 0xbb, 0xbf, 0x61, 0xff), "auto", admitted("a\uFFFD", "utf-8")],
    ["a.c", latin1Text, "auto", refused("undecodable content (utf-8)", "utf-8")],
    ["a.c", latin1Text, "latin1", admitted("café au", "windows-1252")],
    ["a.c", utf8("a\uFFFD"), "utf-8", refused("undecodable content (utf-8)", "utf-8")],
    ["a.c", bytes(0xd6), "gbk", refused("undecodable content (gb18030)", "gb18030")],
    ["bundle.js", utf8(minifiedJs), "auto", refused("minified content")],
    ["bundle.ts", utf8(minifiedJs), "auto", admitted(minifiedJs, "utf-8")],
    ["empty.c", bytes(), "auto", admitted("", "utf-8")],
    ["src/main.c", utf8("\uFEFFint x;\n"), "auto", admitted("int x;\n", "utf-8")],
  ];
  for (const [path, input, encoding, expected] of cases) {
    assert.deepEqual(admitFile({ path, bytes: input, encoding }), expected, `${path} ${[...input].slice(0, 6).join()}`);
  }
  assert.throws(() => admitFile({ path: "a.c", bytes: utf8("x"), encoding: "Auto" }), { message: "Unsupported encoding: Auto" });
});

test("a file given as the text of its bytes is admitted as those bytes would be", () => {
  // As the host sends a file: bytes all below 0x80 as the text of those bytes, others as bytes.
  const asSent = (input) => (input.every((byte) => byte < 0x80) ? String.fromCharCode(...input) : input);
  const ascii = (text) => bytes([...text].map((character) => character.charCodeAt(0)));
  const long = "int x;\n".repeat(1200);
  const refused = (reason, encoding) => (encoding ? { skip: true, reason, encoding } : { skip: true, reason });
  const admitted = (text, encoding) => ({ skip: false, text, encoding, hadErrors: false });
  const cases = [
    // path, bytes, sent as text, admission under detection, and with utf-16 forced (where shown)
    ["a.c", ascii("int main() {}\n"), true, admitted("int main() {}\n", "utf-8")],
    ["empty.c", bytes(), true, admitted("", "utf-8"), admitted("", "utf-16le")],
    ["even.c", ascii("abcd"), true, admitted("abcd", "utf-8"), admitted("\u6261\u6463", "utf-16le")],
    ["odd.c", ascii("abc"), true, admitted("abc", "utf-8"), refused("undecodable content (utf-16le)", "utf-16le")],
    ["nul.c", ascii("a\0b"), true, refused("binary content"), refused("binary content")],
    ["three-in-ten.c", ascii("\u0001\u0002\u0003abcdefg"), true, admitted("\u0001\u0002\u0003abcdefg", "utf-8")],
    ["four-in-ten.c", ascii("\u001b\u001b\u000e\u001fabcdef"), true, refused("binary content"), refused("binary content")],
    ["tabs.c", ascii("\t\f\u007f\u0007\b\u000b\r\n\t\t"), true, admitted("\t\f\u007f\u0007\b\u000b\r\n\t\t", "utf-8")],
    ["late-nul.c", ascii(long + "\0"), true, admitted(long + "\0", "utf-8")],
    ["nul-at-8192.c", ascii(long.slice(0, 8191) + "\0"), true, refused("binary content"), refused("binary content")],
    ["late-controls.c", ascii(long.slice(0, 8192) + "\u0001".repeat(9000)), true, admitted(long.slice(0, 8192) + "\u0001".repeat(9000), "utf-8")],
    ["bundle.js", ascii("x".repeat(2400)), true, refused("minified content"), admitted("\u7878".repeat(1200), "utf-16le")],
    ["utf16-no-mark.c", ascii("a\0b\0"), true, refused("binary content"), refused("binary content")],
    ["utf16-mark.c", bytes(0xff, 0xfe, 0x61, 0, 0x62, 0), false, admitted("ab", "utf-16le"), admitted("ab", "utf-16le")],
    ["utf8.c", utf8("中文\n"), false, admitted("中文\n", "utf-8")],
    ["gb.c", gbk("这是中文的程序"), false, admitted("这是中文的程序", "gb18030")],
    ["big5.c", big5("這是中文的程式"), false, admitted("這是中文的程式", "big5")],
  ];
  const outcome = (run) => {
    try {
      return run();
    } catch (error) {
      return { failed: error.message };
    }
  };
  for (const [path, input, asText, detected, utf16] of cases) {
    const sent = asSent(input);
    assert.equal(typeof sent === "string", asText, path);
    assert.deepEqual(admitFile({ path, bytes: sent, encoding: "auto" }), detected, path);
    if (utf16) assert.deepEqual(admitFile({ path, bytes: sent, encoding: "utf-16" }), utf16, path);
    for (const encoding of ["auto", "", "utf-8", "utf-16", "utf16be", "gbk", "big5", "latin1", "Shift_JIS", "Auto"]) {
      const label = `${path} ${encoding}`;
      assert.ok(isDeepStrictEqual(outcome(() => admitFile({ path, bytes: sent, encoding })), outcome(() => admitFile({ path, bytes: input, encoding }))), label);
      assert.ok(isDeepStrictEqual(outcome(() => decodeText(sent, { encoding })), outcome(() => decodeText(input, { encoding }))), label);
    }
    assert.equal(looksBinary(sent, { allowNul: true }), looksBinary(input, { allowNul: true }), path);
    assert.deepEqual(detectBom(sent), detectBom(input), path);
  }
  assert.deepEqual(decodeText("a\0b\0", { encoding: "utf-16" }), { text: "ab", encoding: "utf-16le", hadErrors: false, forced: true });
});

test("a text with code units above 0x7F is admitted as the bytes of its code units, or refused", () => {
  const asText = (input) => String.fromCharCode(...input);
  const cases = [
    // path, bytes; each is given as the text of its code units too
    ["latin1.c", bytes(0x63, 0x61, 0x66, 0xe9, 0x20, 0x61, 0x75)],
    ["utf8.c", utf8("中文 // x\n")],
    ["mark.c", bytes(0xef, 0xbb, 0xbf, 0x61, 0xff)],
    ["utf16-mark.c", bytes(0xff, 0xfe, 0x61, 0, 0x62, 0)],
    ["gb.c", gbk("这是中文的程序")],
    ["controls.c", bytes(0x80, 1, 2, 3, 4, 0x41, 0x42, 0x43, 0x44, 0x45)],
  ];
  for (const [path, input] of cases) {
    for (const encoding of ["auto", "utf-8", "latin1", "gbk", "utf-16"]) {
      assert.deepEqual(admitFile({ path, bytes: asText(input), encoding }), admitFile({ path, bytes: input, encoding }), `${path} ${encoding}`);
    }
  }
  assert.equal(admitFile({ path: "latin1.c", bytes: "caf\u00e9", encoding: "auto" }).reason, "undecodable content (utf-8)");
  for (const text of ["中文", "a\u0100", "\ud83d\ude00"]) {
    assert.throws(() => admitFile({ path: "a.c", bytes: text, encoding: "auto" }), { message: "the content is a text with a character that is no byte" }, text);
  }
});
