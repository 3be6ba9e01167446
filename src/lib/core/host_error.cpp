#include "core/host_error.h"

#include <cerrno>
#include <cstring>

namespace qw {

std::string os_error_text(int error_number) {
  // strerrordesc_np is the untranslated message, whatever the locale says.
  const char* description = strerrordesc_np(error_number);
  std::string text = description ? description : "Unknown error " + std::to_string(error_number);
  text += " (os error ";
  text += std::to_string(error_number);
  text += ")";
  return text;
}

std::string last_os_error_text() { return os_error_text(errno); }

}  // namespace qw
