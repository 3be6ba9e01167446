// The automation build's entry: the application as shipped, but WebDriver may drive it
// and the benchmarks' byte sources answer.
#include "automation.h"
#include "bench_hooks.h"
#include "linux/startup.h"

int main() {
  using namespace qw::linux_host;
  return run({.controlled_by_automation = true,
              .commands = bench_commands(),
              .asset = bench_asset,
              .window_opened = allow_automation});
}
