// Public names of the extraction engine. Each module adds its own export line in its section.

// settings and path helpers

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
