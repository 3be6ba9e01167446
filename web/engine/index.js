// Public names of the extraction engine. Each module adds its own export line in its section.

// settings and path helpers
export { appName, appVersion, ConfigError, defaultOptions, loadSettings, mergeOptions, parseSettings } from "./settings.js";
export { baseName, comparePaths, dirName, extensionOf, isWithin, normalizePath } from "./paths.js";

// language profiles and detection

// comment and blank-line stripper

// text decoding and file admission

// project scan and ignore rules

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
