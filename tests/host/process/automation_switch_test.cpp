// Only the test build may let WebDriver drive the window: the shipped binary does not
// even link the call that allows automation.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string undefined_symbols(const std::string& binary) {
  std::string output;
  FILE* nm = popen(("nm -D --undefined-only '" + binary + "'").c_str(), "r");
  if (!nm) return output;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, nm)) > 0;) output.append(buffer, n);
  EXPECT_EQ(pclose(nm), 0);
  return output;
}

TEST(AutomationSwitch, OnlyTheTestBuildAllowsAutomation) {
  const std::string call = "webkit_web_context_set_automation_allowed";
  const std::string shipped = undefined_symbols(QW_BINARY);
  const std::string test_build = undefined_symbols(QW_AUTOMATION_BINARY);
  ASSERT_NE(shipped.find("webkit_web_view_load_uri"), std::string::npos) << "nm gave no symbols";
  EXPECT_EQ(shipped.find(call), std::string::npos);
  EXPECT_NE(test_build.find(call), std::string::npos);
}

}  // namespace
