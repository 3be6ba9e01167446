#pragma once
// The Content-Security-Policy of every asset the app serves: the page loads, fetches
// and connects to nothing but the app's own scheme. Styles may also stand inline, as
// the PDF export's print style does.

#include <string>

#include "core/app_origin.h"

namespace qw {

inline std::string app_content_security_policy() {
  const std::string own = std::string(app_scheme) + ":";
  return "default-src " + own + "; style-src " + own + " 'unsafe-inline'";
}

}  // namespace qw
