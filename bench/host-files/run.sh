#!/usr/bin/env bash
# Listing 200,000 files with list_project_files against find on the same tree, and
# read_project_file throughput, each with its reply made as the bridge makes it; then
# the same through the page, with the host's memory around three listings.
# Usage: bash bench/host-files/run.sh [TREE] [OTHER_AUTOMATION_BINARY]
# TREE defaults to /tmp/quirewise-bench-tree-200k, made when missing. With a second build
# (the branch point, say), its page figures follow for comparison; for a ratio of the C++
# bodies over interleaved rounds, use before-after.sh. Every time is a median of 5 runs.
set -euo pipefail
cd "$(dirname "$0")/../.."
tree="${1:-/tmp/quirewise-bench-tree-200k}"
other="${2:-}"
runs=5

cmake -S . -B build >/dev/null
cmake --build build --target host_files_bench -j3 >/dev/null
bench=build/bench/host-files/host_files_bench
[ -d "$tree" ] || "$bench" make-tree "$tree" 200

echo "tree: $tree ($(find "$tree" -type f | wc -l) files), medians of $runs runs, warm cache"
echo "load average (1, 5, 15 min) at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
"$bench" list "$tree" "$runs"

# The median of the command's wall time over the runs, in seconds.
median_of() {
  local times=()
  for _ in $(seq "$runs"); do
    local start
    start=$(date +%s%N)
    "$@" >/dev/null
    times+=("$(( $(date +%s%N) - start ))")
  done
  echo "${times[*]}" | awk -f bench/lib/median.awk -f <(echo '{ printf "%.3f", median($0) / 1e9 }')
}
echo "find (names only)                         $(median_of find "$tree") s"
echo "find -printf '%P %s' (names and sizes)    $(median_of find "$tree" -printf '%P %s\n') s"

"$bench" read "$tree" "$runs"

if [ -f tests/e2e/harness.js ] && [ -x build/src/main/quirewise-automation ]; then
  dbus-run-session -- xvfb-run -a node bench/host-files/page-read.mjs "$tree"
  if [ -n "$other" ]; then
    echo "the same with $other:"
    dbus-run-session -- xvfb-run -a node bench/host-files/page-read.mjs "$tree" "$other"
  fi
else
  echo "page: no e2e harness or automation build here; only the C++ bodies were measured"
fi
