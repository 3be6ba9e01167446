#include "linux/code_font.h"

namespace qw::linux_host {
namespace {

// The print page names 'Courier New' before the CJK monospace face. On Linux that name
// is a Courier-metric face, installed or through fontconfig's metric alias (Liberation
// Mono, Cousine), whose 0.6 em advance is wider than the 0.583 em the layout counts,
// so a line that fits by the layout would be cut at the right edge. Under a web font of
// the same name the page draws it in Noto Sans Mono CJK SC (0.5 em, with CJK) instead.
constexpr const char* code_font_css =
    "@font-face { font-family: 'Courier New'; src: local('Noto Sans Mono CJK SC'); }";

}  // namespace

void add_code_font_override(WebKitUserContentManager* content) {
  WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(code_font_css, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                            WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(content, sheet);
  webkit_user_style_sheet_unref(sheet);
}

}  // namespace qw::linux_host
