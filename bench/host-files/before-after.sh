#!/usr/bin/env bash
# The C++ bodies of listing and reading against another build's (the branch point, say),
# in interleaved rounds, the builds' order alternating by round: medians of each, their
# ratio (this build over the other), and the load averages at the start of each round.
# Usage: bash bench/host-files/before-after.sh TREE OTHER_HOST_FILES_BENCH [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
tree="$1"
other="$2"
rounds="${3:-7}"

cmake --build build --target host_files_bench -j3 >/dev/null
now=build/bench/host-files/host_files_bench
[ -d "$tree" ] || "$now" make-tree "$tree" 200

# One figure of one run: the listing's seconds, the small files' seconds, the big file's.
figures() {
  "$1" list "$tree" 1 | awk '{ for (i = 1; i < NF; i++) if ($(i + 1) == "s") print "list", $i }'
  "$1" read "$tree" 1 | awk '/small files/ { for (i = 1; i < NF; i++) if ($(i + 1) == "s") print "small", $i }
                             /MiB file/ { for (i = 1; i < NF; i++) if ($(i + 1) == "s") print "big", $i }'
}

results=$(mktemp)
loads=()
for round in $(seq "$rounds"); do
  loads+=("$(cut -d' ' -f1-3 /proc/loadavg)")
  if [ $((round % 2)) -eq 1 ]; then order="now other"; else order="other now"; fi
  for build in $order; do
    binary=$now
    [ "$build" = other ] && binary=$other
    figures "$binary" | sed "s/^/$build /" >>"$results"
  done
done

echo "tree: $tree, medians of $rounds interleaved rounds"
echo "load average (1, 5, 15 min) at the start of each round: $(printf '%s; ' "${loads[@]}" | sed 's/; $//')"
awk -f bench/lib/median.awk -f <(echo '
  { values[$1 " " $2] = values[$1 " " $2] " " $3 }
  END {
    split("list small big", what, " ")
    split("list_project_files+reply|read_project_file+reply, every small file|read_project_file+reply, the 5 MiB file", name, "|")
    for (k = 1; k <= 3; k++) {
      a = median(values["now " what[k]]); b = median(values["other " what[k]])
      printf "%-48s now %.3f s   other %.3f s   now/other %.2f\n", name[k], a, b, a / b
    }
  }') "$results"
rm -f "$results"
