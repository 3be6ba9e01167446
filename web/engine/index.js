// Public names of the extraction engine. Each module adds its own export line in its section.

// settings and path helpers
export { appName, appVersion, ConfigError, defaultOptions, loadSettings, mergeOptions, parseSettings } from "./settings.js";
export { baseName, comparePaths, dirName, extensionOf, isWithin, normalizePath } from "./paths.js";

// language profiles and detection
export {
  quoteRule, rawQuoteRule, doubledQuoteRule, languageProfiles, ambiguousExtensions,
  buildLanguageIndex, languageIndex, detectLanguage,
} from './languages.js';

// comment and blank-line stripper
export { stripComments, newStripState, stripLine, matchLineComment, longestOpener } from './stripper.js';
export {
  matchWholeLineComment, openCppRawString, openRustRawString, takeRustQuote, openVerbatimString,
  openLuaLongComment, openLuaLongString, openHeredoc, isHeredocEnd, markTag,
  regexAllowedAfter, scanRegexLiteral, SCANNERS,
} from './stripper-rules.js';

// text decoding and file admission
export {
  admitFile, binaryExtensions, decodeText, detectBom, encodingAliases, frequencyScore, hasBinaryExtension,
  isMinifiedName, isSourceMap, looksBinary, looksMinified, minifiableExtensions, normalizeEncodingLabel,
  simplifiedFrequentChars, stripBom, traditionalFrequentChars, tryDecode,
} from "./decoding.js";

// project scan and ignore rules
export { buildIgnoreMatcher, createScanReport, defaultIgnorePatterns, scanProject } from "./scan.js";

// line selection and summary
export { LineSelector, createSummary } from './selection.js';

// page layout and font fitting
export {
  charUnits,
  lineUnits,
  widestLineUnits,
  fitFontSize,
  fitLine,
  paginate,
  fontSizesPt,
  textWidthPt,
  defaultLinesPerPage,
  ellipsis,
} from './layout.js';

// extraction pipeline
export { runExtraction } from './pipeline.js';
