// Public names of the extraction engine. Each module adds its own export line in its section.

// settings and path helpers

// language profiles and detection
export {
  quoteRule, rawQuoteRule, doubledQuoteRule, languageProfiles, ambiguousExtensions,
  buildLanguageIndex, languageIndex, detectLanguage,
} from './languages.js';

// comment and blank-line stripper

// text decoding and file admission

// project scan and ignore rules

// line selection and summary

// page layout and font fitting

// extraction pipeline
