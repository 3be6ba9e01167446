// The Word template: an A4 package whose text area holds 50 code lines of 312 twips.
// Its parts are kept here as readable XML; the front-end build packs them into the
// archive that the application ships (tools/pack-docx-template.mjs, run by
// tools/generate-web-modules.mjs).

const XML_DECLARATION = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n';

const NS = {
  a: 'http://schemas.openxmlformats.org/drawingml/2006/main',
  m: 'http://schemas.openxmlformats.org/officeDocument/2006/math',
  mc: 'http://schemas.openxmlformats.org/markup-compatibility/2006',
  mo: 'http://schemas.microsoft.com/office/mac/office/2008/main',
  mv: 'urn:schemas-microsoft-com:mac:vml',
  o: 'urn:schemas-microsoft-com:office:office',
  r: 'http://schemas.openxmlformats.org/officeDocument/2006/relationships',
  sl: 'http://schemas.openxmlformats.org/schemaLibrary/2006/main',
  v: 'urn:schemas-microsoft-com:vml',
  w: 'http://schemas.openxmlformats.org/wordprocessingml/2006/main',
  w10: 'urn:schemas-microsoft-com:office:word',
  w14: 'http://schemas.microsoft.com/office/word/2010/wordml',
  wne: 'http://schemas.microsoft.com/office/word/2006/wordml',
  wp: 'http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing',
  wp14: 'http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing',
  wpc: 'http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas',
  wpg: 'http://schemas.microsoft.com/office/word/2010/wordprocessingGroup',
  wpi: 'http://schemas.microsoft.com/office/word/2010/wordprocessingInk',
  wps: 'http://schemas.microsoft.com/office/word/2010/wordprocessingShape',
};
const xmlns = (...prefixes) => prefixes.map((p) => ` xmlns:${p}="${NS[p]}"`).join('');

const REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
const PACKAGE_REL = 'http://schemas.openxmlformats.org/package/2006/relationships';
const CT_WORD = 'application/vnd.openxmlformats-officedocument.wordprocessingml';
const REVISION_ID = '00B51B6D';

const relationships = (rows) =>
  `${XML_DECLARATION}<Relationships xmlns="${PACKAGE_REL}">` +
  rows.map(([id, type, target]) => `<Relationship Id="${id}" Type="${type}" Target="${target}"/>`).join('') +
  '</Relationships>';

// --- package: content types and relationships -------------------------------------

const CONTENT_TYPE_OVERRIDES = [
  ['/word/document.xml', `${CT_WORD}.document.main+xml`],
  ['/customXml/itemProps1.xml', 'application/vnd.openxmlformats-officedocument.customXmlProperties+xml'],
  ['/customXml/itemProps2.xml', 'application/vnd.openxmlformats-officedocument.customXmlProperties+xml'],
  ['/word/styles.xml', `${CT_WORD}.styles+xml`],
  ['/word/stylesWithEffects.xml', 'application/vnd.ms-word.stylesWithEffects+xml'],
  ['/word/settings.xml', `${CT_WORD}.settings+xml`],
  ['/word/webSettings.xml', `${CT_WORD}.webSettings+xml`],
  ['/word/footnotes.xml', `${CT_WORD}.footnotes+xml`],
  ['/word/endnotes.xml', `${CT_WORD}.endnotes+xml`],
  ['/word/fontTable.xml', `${CT_WORD}.fontTable+xml`],
  ['/word/theme/theme1.xml', 'application/vnd.openxmlformats-officedocument.theme+xml'],
  ['/docProps/core.xml', 'application/vnd.openxmlformats-package.core-properties+xml'],
  ['/docProps/app.xml', 'application/vnd.openxmlformats-officedocument.extended-properties+xml'],
  ['/docProps/custom.xml', 'application/vnd.openxmlformats-officedocument.custom-properties+xml'],
];

const CONTENT_TYPES_XML =
  `${XML_DECLARATION}<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">` +
  '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>' +
  '<Default Extension="xml" ContentType="application/xml"/>' +
  CONTENT_TYPE_OVERRIDES.map(([part, type]) => `<Override PartName="${part}" ContentType="${type}"/>`).join('') +
  '</Types>';

const PACKAGE_RELS_XML = relationships([
  ['rId1', `${REL}/officeDocument`, 'word/document.xml'],
  ['rId2', `${PACKAGE_REL}/metadata/core-properties`, 'docProps/core.xml'],
  ['rId3', `${REL}/extended-properties`, 'docProps/app.xml'],
  ['rId4', `${REL}/custom-properties`, 'docProps/custom.xml'],
]);

// The header part of an export takes the next id, rId11.
const DOCUMENT_RELS_XML = relationships([
  ['rId1', `${REL}/customXml`, '../customXml/item1.xml'],
  ['rId2', `${REL}/customXml`, '../customXml/item2.xml'],
  ['rId3', `${REL}/styles`, 'styles.xml'],
  ['rId4', 'http://schemas.microsoft.com/office/2007/relationships/stylesWithEffects', 'stylesWithEffects.xml'],
  ['rId5', `${REL}/settings`, 'settings.xml'],
  ['rId6', `${REL}/webSettings`, 'webSettings.xml'],
  ['rId7', `${REL}/footnotes`, 'footnotes.xml'],
  ['rId8', `${REL}/endnotes`, 'endnotes.xml'],
  ['rId9', `${REL}/fontTable`, 'fontTable.xml'],
  ['rId10', `${REL}/theme`, 'theme/theme1.xml'],
]);

// --- main document -----------------------------------------------------------------

// A4 portrait; margins 10 mm top and bottom, 31.8 mm left, 31.7 mm right: a text area of
// 8306 x 15704 twips, 50 lines of 312 twips. Exports set the header distance to 284.
const SECTION_PROPERTIES =
  `<w:sectPr w:rsidR="${REVISION_ID}" w:rsidSect="${REVISION_ID}">` +
  '<w:pgSz w:w="11906" w:h="16838"/>' +
  '<w:pgMar w:top="567" w:right="1797" w:bottom="567" w:left="1803" w:header="851" w:footer="992" w:gutter="0"/>' +
  '<w:cols w:space="0"/>' +
  '<w:docGrid w:type="lines" w:linePitch="312"/>' +
  '</w:sectPr>';

const DOCUMENT_XML =
  XML_DECLARATION +
  `<w:document${xmlns('wpc', 'mo', 'mc', 'mv', 'o', 'r', 'm', 'v', 'wp14', 'wp', 'w10', 'w', 'w14', 'wpg', 'wpi', 'wne', 'wps')}` +
  ' mc:Ignorable="w14 wp14"><w:body>' +
  `<w:p w:rsidR="${REVISION_ID}" w:rsidRDefault="${REVISION_ID}">` +
  '<w:pPr><w:rPr><w:rFonts w:ascii="Consolas" w:hAnsi="Consolas" w:hint="eastAsia"/></w:rPr></w:pPr>' +
  '<w:bookmarkStart w:id="0" w:name="_GoBack"/><w:bookmarkEnd w:id="0"/></w:p>' +
  SECTION_PROPERTIES +
  '</w:body></w:document>';

// --- styles ------------------------------------------------------------------------

// Latent styles: [name, uiPriority or null, flags] where the flags say which of the
// defaults (hidden, unhide when used, not a quick style) the style departs from:
// "v" visible (semiHidden 0, unhideWhenUsed 0), "q" quick style.
const LATENT_STYLE_HEAD = [
  ['Normal', 0, 'vq'],
  ...[1, 2, 3, 4, 5, 6, 7, 8, 9].map((n) => [`heading ${n}`, 9, n === 1 ? 'vq' : 'q']),
  ...[1, 2, 3, 4, 5, 6, 7, 8, 9].map((n) => [`toc ${n}`, 39, '']),
  ['caption', 35, 'q'],
  ['Title', 10, 'vq'],
  ['Default Paragraph Font', 1, ''],
  ['Subtitle', 11, 'vq'],
  ['Strong', 22, 'vq'],
  ['Emphasis', 20, 'vq'],
  ['Table Grid', 59, 'v'],
  ['Placeholder Text', null, 'u'],
  ['No Spacing', 1, 'vq'],
];
const TABLE_LOOKS = [
  ['Light Shading', 60], ['Light List', 61], ['Light Grid', 62],
  ['Medium Shading 1', 63], ['Medium Shading 2', 64], ['Medium List 1', 65],
  ['Medium List 2', 66], ['Medium Grid 1', 67], ['Medium Grid 2', 68],
  ['Medium Grid 3', 69], ['Dark List', 70], ['Colorful Shading', 71],
  ['Colorful List', 72], ['Colorful Grid', 73],
];
const tableLooks = (suffix) => TABLE_LOOKS.map(([name, priority]) => [name + suffix, priority, 'v']);
const LATENT_STYLES = [
  ...LATENT_STYLE_HEAD,
  ...tableLooks(''),
  ...tableLooks(' Accent 1').slice(0, 6),
  ['Revision', null, 'u'],
  ['List Paragraph', 34, 'vq'],
  ['Quote', 29, 'vq'],
  ['Intense Quote', 30, 'vq'],
  ...tableLooks(' Accent 1').slice(6),
  ...[2, 3, 4, 5, 6].flatMap((n) => tableLooks(` Accent ${n}`)),
  ['Subtle Emphasis', 19, 'vq'],
  ['Intense Emphasis', 21, 'vq'],
  ['Subtle Reference', 31, 'vq'],
  ['Intense Reference', 32, 'vq'],
  ['Book Title', 33, 'vq'],
  ['Bibliography', 37, ''],
  ['TOC Heading', 39, 'q'],
];

const latentStyleXml = ([name, priority, flags]) => {
  let attributes = ` w:name="${name}"`;
  if (flags.includes('v')) attributes += ' w:semiHidden="0"';
  if (priority != null) attributes += ` w:uiPriority="${priority}"`;
  if (flags.includes('v') || flags.includes('u')) attributes += ' w:unhideWhenUsed="0"';
  if (flags.includes('q')) attributes += ' w:qFormat="1"';
  return `<w:lsdException${attributes}/>`;
};

const LATENT_STYLES_XML =
  '<w:latentStyles w:defLockedState="0" w:defUIPriority="99" w:defSemiHidden="1"' +
  ' w:defUnhideWhenUsed="1" w:defQFormat="0" w:count="276">' +
  LATENT_STYLES.map(latentStyleXml).join('') +
  '</w:latentStyles>';

const HEADER_FOOTER_TABS = '<w:tabs><w:tab w:val="center" w:pos="4153"/><w:tab w:val="right" w:pos="8306"/></w:tabs>';
const NINE_POINT = '<w:sz w:val="18"/><w:szCs w:val="18"/>';

const linkedCharacterStyle = (id, name, paragraphStyle) =>
  `<w:style w:type="character" w:customStyle="1" w:styleId="${id}">` +
  `<w:name w:val="${name}"/><w:basedOn w:val="DefaultParagraphFont"/><w:link w:val="${paragraphStyle}"/>` +
  `<w:uiPriority w:val="99"/><w:rPr><w:kern w:val="2"/>${NINE_POINT}</w:rPr></w:style>`;

// Latin text is marked Chinese (PRC) like the East Asian text: a word processor that
// has no Consolas then looks for a stand-in that also covers Chinese, and finds the
// half-width monospaced CJK fonts (LibreOffice through fontconfig) instead of a Latin
// monospaced font wider than the layout allows. The language does not choose a font
// where Consolas is installed.
const STYLES_XML =
  XML_DECLARATION +
  `<w:styles${xmlns('mc', 'r', 'w', 'w14')} mc:Ignorable="w14">` +
  '<w:docDefaults><w:rPrDefault><w:rPr>' +
  '<w:rFonts w:asciiTheme="minorHAnsi" w:eastAsiaTheme="minorEastAsia" w:hAnsiTheme="minorHAnsi" w:cstheme="minorBidi"/>' +
  '<w:lang w:val="zh-CN" w:eastAsia="zh-CN" w:bidi="ar-SA"/>' +
  '</w:rPr></w:rPrDefault></w:docDefaults>' +
  LATENT_STYLES_XML +
  '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/>' +
  '<w:pPr><w:widowControl w:val="0"/><w:jc w:val="both"/></w:pPr>' +
  '<w:rPr><w:rFonts w:eastAsia="Consolas"/><w:kern w:val="2"/><w:sz w:val="21"/><w:szCs w:val="24"/></w:rPr></w:style>' +
  '<w:style w:type="character" w:default="1" w:styleId="DefaultParagraphFont"><w:name w:val="Default Paragraph Font"/>' +
  '<w:uiPriority w:val="1"/><w:semiHidden/><w:unhideWhenUsed/></w:style>' +
  '<w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/>' +
  '<w:uiPriority w:val="99"/><w:semiHidden/><w:unhideWhenUsed/>' +
  '<w:tblPr><w:tblInd w:w="0" w:type="dxa"/><w:tblCellMar><w:top w:w="0" w:type="dxa"/>' +
  '<w:left w:w="108" w:type="dxa"/><w:bottom w:w="0" w:type="dxa"/><w:right w:w="108" w:type="dxa"/>' +
  '</w:tblCellMar></w:tblPr></w:style>' +
  '<w:style w:type="numbering" w:default="1" w:styleId="NoList"><w:name w:val="No List"/>' +
  '<w:uiPriority w:val="99"/><w:semiHidden/><w:unhideWhenUsed/></w:style>' +
  '<w:style w:type="paragraph" w:styleId="Header"><w:name w:val="header"/><w:basedOn w:val="Normal"/>' +
  '<w:link w:val="HeaderChar"/><w:uiPriority w:val="99"/><w:unhideWhenUsed/>' +
  '<w:pPr><w:pBdr><w:bottom w:val="single" w:sz="6" w:space="1" w:color="auto"/></w:pBdr>' +
  `${HEADER_FOOTER_TABS}<w:snapToGrid w:val="0"/><w:jc w:val="center"/></w:pPr>` +
  `<w:rPr>${NINE_POINT}</w:rPr></w:style>` +
  linkedCharacterStyle('HeaderChar', 'Header Char', 'Header') +
  '<w:style w:type="paragraph" w:styleId="Footer"><w:name w:val="footer"/><w:basedOn w:val="Normal"/>' +
  '<w:link w:val="FooterChar"/><w:uiPriority w:val="99"/><w:unhideWhenUsed/>' +
  `<w:pPr>${HEADER_FOOTER_TABS}<w:snapToGrid w:val="0"/><w:jc w:val="left"/></w:pPr>` +
  `<w:rPr>${NINE_POINT}</w:rPr></w:style>` +
  linkedCharacterStyle('FooterChar', 'Footer Char', 'Footer') +
  '</w:styles>';

// --- settings ----------------------------------------------------------------------

// Children in the schema's order; the writer slots w:updateFields in where it belongs.
const SETTINGS_XML =
  XML_DECLARATION +
  `<w:settings${xmlns('mc', 'o', 'r', 'm', 'v', 'w10', 'w', 'w14', 'sl')} mc:Ignorable="w14">` +
  '<w:zoom w:percent="120"/>' +
  '<w:embedSystemFonts/>' +
  '<w:bordersDoNotSurroundHeader/><w:bordersDoNotSurroundFooter/>' +
  '<w:hideSpellingErrors/><w:hideGrammaticalErrors/>' +
  '<w:proofState w:spelling="clean" w:grammar="clean"/>' +
  '<w:defaultTabStop w:val="420"/>' +
  '<w:drawingGridVerticalSpacing w:val="156"/>' +
  '<w:displayHorizontalDrawingGridEvery w:val="0"/>' +
  '<w:displayVerticalDrawingGridEvery w:val="2"/>' +
  '<w:characterSpacingControl w:val="compressPunctuation"/>' +
  '<w:hdrShapeDefaults><o:shapedefaults v:ext="edit" spidmax="2049"/></w:hdrShapeDefaults>' +
  '<w:footnotePr><w:footnote w:id="-1"/><w:footnote w:id="0"/></w:footnotePr>' +
  '<w:endnotePr><w:endnote w:id="-1"/><w:endnote w:id="0"/></w:endnotePr>' +
  '<w:compat><w:spaceForUL/><w:balanceSingleByteDoubleByteWidth/><w:doNotLeaveBackslashAlone/>' +
  '<w:ulTrailSpace/><w:doNotExpandShiftReturn/><w:adjustLineHeightInTable/><w:useFELayout/>' +
  [
    ['compatibilityMode', 14],
    ['overrideTableStyleFontSizeAndJustification', 1],
    ['enableOpenTypeFeatures', 1],
    ['doNotFlipMirrorIndents', 1],
  ]
    .map(([name, val]) => `<w:compatSetting w:name="${name}" w:uri="http://schemas.microsoft.com/office/word" w:val="${val}"/>`)
    .join('') +
  '</w:compat>' +
  `<w:rsids><w:rsidRoot w:val="${REVISION_ID}"/><w:rsid w:val="${REVISION_ID}"/></w:rsids>` +
  '<m:mathPr><m:mathFont m:val="Cambria Math"/><m:brkBin m:val="before"/><m:brkBinSub m:val="--"/>' +
  '<m:smallFrac m:val="0"/><m:dispDef/><m:lMargin m:val="0"/><m:rMargin m:val="0"/>' +
  '<m:defJc m:val="centerGroup"/><m:wrapIndent m:val="1440"/><m:intLim m:val="subSup"/>' +
  '<m:naryLim m:val="undOvr"/></m:mathPr>' +
  '<w:themeFontLang w:val="en-US" w:eastAsia="zh-CN"/>' +
  '<w:clrSchemeMapping w:bg1="light1" w:t1="dark1" w:bg2="light2" w:t2="dark2" w:accent1="accent1"' +
  ' w:accent2="accent2" w:accent3="accent3" w:accent4="accent4" w:accent5="accent5" w:accent6="accent6"' +
  ' w:hyperlink="hyperlink" w:followedHyperlink="followedHyperlink"/>' +
  '<w:doNotIncludeSubdocsInStats/>' +
  '<w:doNotAutoCompressPictures/>' +
  '<w:shapeDefaults><o:shapedefaults v:ext="edit" spidmax="2049"/>' +
  '<o:shapelayout v:ext="edit"><o:idmap v:ext="edit" data="1"/></o:shapelayout></w:shapeDefaults>' +
  '<w:decimalSymbol w:val="."/><w:listSeparator w:val=","/>' +
  '<w14:docId w14:val="3C6B1A52"/>' +
  '</w:settings>';

// --- fonts and theme ---------------------------------------------------------------

// [name, alternative name, PANOSE, character set, family, pitch, signature]
const FONTS = [
  ['Calibri', null, '020F0502020204030204', '00', 'swiss', 'variable', ['E00002FF', '4000ACFF', '00000001', '00000000', '0000019F', '00000000']],
  ['宋体', 'SimSun', '02010600030101010101', '86', 'auto', 'variable', ['00000003', '288F0000', '00000016', '00000000', '00040001', '00000000']],
  ['Times New Roman', null, '02020603050405020304', '00', 'roman', 'variable', ['E0002EFF', 'C000785B', '00000009', '00000000', '000001FF', '00000000']],
  ['Consolas', null, '020B0609020204030204', '00', 'modern', 'fixed', ['E00006FF', '0000FCFF', '00000001', '00000000', '0000019F', '00000000']],
  ['Arial', null, '020B0604020202020204', '00', 'swiss', 'variable', ['E0002EFF', 'C000785B', '00000009', '00000000', '000001FF', '00000000']],
  ['Calibri Light', null, '020F0302020204030204', '00', 'swiss', 'variable', ['E00002FF', '4000247B', '00000001', '00000000', '0000019F', '00000000']],
];

const fontXml = ([name, altName, panose, charset, family, pitch, [usb0, usb1, usb2, usb3, csb0, csb1]]) =>
  `<w:font w:name="${name}">` +
  (altName ? `<w:altName w:val="${altName}"/>` : '') +
  `<w:panose1 w:val="${panose}"/><w:charset w:val="${charset}"/><w:family w:val="${family}"/>` +
  `<w:pitch w:val="${pitch}"/><w:sig w:usb0="${usb0}" w:usb1="${usb1}" w:usb2="${usb2}"` +
  ` w:usb3="${usb3}" w:csb0="${csb0}" w:csb1="${csb1}"/></w:font>`;

const FONT_TABLE_XML =
  XML_DECLARATION +
  `<w:fonts${xmlns('mc', 'r', 'w', 'w14')} mc:Ignorable="w14">${FONTS.map(fontXml).join('')}</w:fonts>`;

const THEME_COLOURS = [
  ['dk1', '<a:sysClr val="windowText" lastClr="000000"/>'],
  ['lt1', '<a:sysClr val="window" lastClr="FFFFFF"/>'],
  ['dk2', '<a:srgbClr val="44546A"/>'],
  ['lt2', '<a:srgbClr val="E7E6E6"/>'],
  ['accent1', '<a:srgbClr val="5B9BD5"/>'],
  ['accent2', '<a:srgbClr val="ED7D31"/>'],
  ['accent3', '<a:srgbClr val="A5A5A5"/>'],
  ['accent4', '<a:srgbClr val="FFC000"/>'],
  ['accent5', '<a:srgbClr val="4472C4"/>'],
  ['accent6', '<a:srgbClr val="70AD47"/>'],
  ['hlink', '<a:srgbClr val="0563C1"/>'],
  ['folHlink', '<a:srgbClr val="954F72"/>'],
];

const themeFonts = (latin) =>
  `<a:latin typeface="${latin}"/><a:ea typeface=""/><a:cs typeface=""/><a:font script="Hans" typeface="宋体"/>`;
const placeholderFill = (modifiers = '') => `<a:solidFill><a:schemeClr val="phClr">${modifiers}</a:schemeClr></a:solidFill>`;
const themeLine = (width) =>
  `<a:ln w="${width}" cap="flat" cmpd="sng" algn="ctr">${placeholderFill()}<a:prstDash val="solid"/><a:miter lim="800000"/></a:ln>`;

const THEME_XML =
  XML_DECLARATION +
  `<a:theme${xmlns('a')} name="Office Theme"><a:themeElements>` +
  `<a:clrScheme name="Office">${THEME_COLOURS.map(([slot, colour]) => `<a:${slot}>${colour}</a:${slot}>`).join('')}</a:clrScheme>` +
  `<a:fontScheme name="Office"><a:majorFont>${themeFonts('Calibri Light')}</a:majorFont>` +
  `<a:minorFont>${themeFonts('Calibri')}</a:minorFont></a:fontScheme>` +
  '<a:fmtScheme name="Office">' +
  `<a:fillStyleLst>${placeholderFill()}${placeholderFill('<a:tint val="67000"/>')}${placeholderFill('<a:shade val="98000"/>')}</a:fillStyleLst>` +
  `<a:lnStyleLst>${themeLine(6350)}${themeLine(12700)}${themeLine(19050)}</a:lnStyleLst>` +
  '<a:effectStyleLst>' + '<a:effectStyle><a:effectLst/></a:effectStyle>'.repeat(3) + '</a:effectStyleLst>' +
  `<a:bgFillStyleLst>${placeholderFill()}${placeholderFill('<a:tint val="95000"/>')}${placeholderFill('<a:shade val="90000"/>')}</a:bgFillStyleLst>` +
  '</a:fmtScheme></a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/></a:theme>';

// --- notes and web settings --------------------------------------------------------

const separatorNotes = (kind) =>
  XML_DECLARATION +
  `<w:${kind}s${xmlns('mc', 'r', 'w', 'w14')} mc:Ignorable="w14">` +
  [['separator', -1], ['continuationSeparator', 0]]
    .map(
      ([type, id]) =>
        `<w:${kind} w:type="${type}" w:id="${id}"><w:p><w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr>` +
        `<w:r><w:${type}/></w:r></w:p></w:${kind}>`,
    )
    .join('') +
  `</w:${kind}s>`;

const WEB_SETTINGS_XML =
  XML_DECLARATION +
  `<w:webSettings${xmlns('mc', 'r', 'w', 'w14')} mc:Ignorable="w14"><w:doNotSaveAsSingleFile/></w:webSettings>`;

// --- document properties and custom XML --------------------------------------------

const CORE_XML =
  XML_DECLARATION +
  '<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties"' +
  ' xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/"' +
  ' xmlns:dcmitype="http://purl.org/dc/dcmitype/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">' +
  '<dc:creator>quirewise</dc:creator><cp:lastModifiedBy>quirewise</cp:lastModifiedBy><cp:revision>1</cp:revision>' +
  '<dcterms:created xsi:type="dcterms:W3CDTF">2024-01-01T00:00:00Z</dcterms:created>' +
  '<dcterms:modified xsi:type="dcterms:W3CDTF">2024-01-01T00:00:00Z</dcterms:modified>' +
  '</cp:coreProperties>';

const APP_XML =
  XML_DECLARATION +
  '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"' +
  ' xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">' +
  '<Template>Normal.dotm</Template><TotalTime>0</TotalTime><Pages>1</Pages><Words>0</Words>' +
  '<Characters>0</Characters><Application>quirewise</Application><DocSecurity>0</DocSecurity>' +
  '<Lines>1</Lines><Paragraphs>1</Paragraphs><ScaleCrop>false</ScaleCrop><LinksUpToDate>false</LinksUpToDate>' +
  '<CharactersWithSpaces>0</CharactersWithSpaces><SharedDoc>false</SharedDoc>' +
  '<HyperlinksChanged>false</HyperlinksChanged><AppVersion>00.0101</AppVersion></Properties>';

const CUSTOM_DATA_NS = 'urn:quirewise:office-suite:custom-data';

const CUSTOM_XML =
  XML_DECLARATION +
  '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties"' +
  ' xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">' +
  '<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="2" name="SuiteBuildVersion">' +
  '<vt:lpwstr>2052-11.1.0.0</vt:lpwstr></property></Properties>';

const itemProps = (itemId, schemaUri) =>
  XML_DECLARATION +
  `<ds:datastoreItem ds:itemID="${itemId}" xmlns:ds="http://schemas.openxmlformats.org/officeDocument/2006/customXml">` +
  `<ds:schemaRefs><ds:schemaRef ds:uri="${schemaUri}"/></ds:schemaRefs></ds:datastoreItem>`;

const itemRels = (propsTarget) =>
  relationships([['rId1', `${REL}/customXmlProps`, propsTarget]]);

const BIBLIOGRAPHY_NS = 'http://schemas.openxmlformats.org/officeDocument/2006/bibliography';

// --- the package -------------------------------------------------------------------

/** Parts of the template in archive order, [Content_Types].xml first. */
export const templateParts = [
  ['[Content_Types].xml', CONTENT_TYPES_XML],
  ['_rels/.rels', PACKAGE_RELS_XML],
  ['word/_rels/document.xml.rels', DOCUMENT_RELS_XML],
  ['word/document.xml', DOCUMENT_XML],
  ['word/styles.xml', STYLES_XML],
  ['word/stylesWithEffects.xml', STYLES_XML],
  ['word/settings.xml', SETTINGS_XML],
  ['word/webSettings.xml', WEB_SETTINGS_XML],
  ['word/footnotes.xml', separatorNotes('footnote')],
  ['word/endnotes.xml', separatorNotes('endnote')],
  ['word/fontTable.xml', FONT_TABLE_XML],
  ['word/theme/theme1.xml', THEME_XML],
  ['docProps/core.xml', CORE_XML],
  ['docProps/app.xml', APP_XML],
  ['docProps/custom.xml', CUSTOM_XML],
  ['customXml/item1.xml',
    `${XML_DECLARATION}<s:customData xmlns="${CUSTOM_DATA_NS}" xmlns:s="${CUSTOM_DATA_NS}">` +
    '<customSectProps><customSectPr/></customSectProps></s:customData>'],
  ['customXml/itemProps1.xml', itemProps('{B1977F7D-205B-4081-913C-38D41E755F92}', CUSTOM_DATA_NS)],
  ['customXml/_rels/item1.xml.rels', itemRels('itemProps1.xml')],
  ['customXml/item2.xml',
    `${XML_DECLARATION}<b:Sources xmlns:b="${BIBLIOGRAPHY_NS}" xmlns="${BIBLIOGRAPHY_NS}"` +
    ' SelectedStyle="\\APA.XSL" StyleName="APA"/>'],
  ['customXml/itemProps2.xml', itemProps('{6C3E5A0B-8F1D-4E27-9B42-1D7C0E9A5F31}', BIBLIOGRAPHY_NS)],
  ['customXml/_rels/item2.xml.rels', itemRels('itemProps2.xml')],
];
