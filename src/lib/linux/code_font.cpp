#include "linux/code_font.h"

namespace qw::linux_host {
namespace {

// The print page names 'Courier New' before the CJK monospace face. On Linux that name
// is a Courier-metric face, installed or through fontconfig's metric alias (Liberation
// Mono, Cousine), whose 0.6 em advance is wider than the 0.583 em the layout counts,
// so a line that fits by the layout would be cut at the right edge. Under a web font of
// the same name the page draws it in Noto Sans Mono CJK SC (0.5 em, with CJK) instead.
//
// In a zh-CN page that face's Chinese localised forms draw the ASCII quotes, the em
// dash and a few marks like them with glyphs that its character map does not list, so
// the PDF's text layer loses them; and its composition joins a run of em dashes into
// one two- or three-em dash glyph, which reads back as that character. For these
// characters alone (the later face of a family wins where both cover a character) the
// same font draws its own listed glyphs: the quotes at Latin height instead of raised
// to the ideographs, each em dash on its own.
constexpr const char* code_font_css =
    "@font-face { font-family: 'Courier New'; src: local('Noto Sans Mono CJK SC'); }\n"
    "@font-face { font-family: 'Courier New'; src: local('Noto Sans Mono CJK SC');"
    " unicode-range: U+22, U+27, U+2BB, U+2014, U+201A, U+201E, U+203C, U+2047-2049, U+2E3A-2E3B;"
    " font-feature-settings: 'locl' 0, 'ccmp' 0; }";

}  // namespace

void add_code_font_override(WebKitUserContentManager* content) {
  WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(code_font_css, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                            WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(content, sheet);
  webkit_user_style_sheet_unref(sheet);
}

}  // namespace qw::linux_host
