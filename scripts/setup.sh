#!/usr/bin/env bash
# Everything a fresh Debian 12 machine needs before the application can be built, then
# the build itself. Safe to run again: it skips what is already in place.
#   bash scripts/setup.sh       the application, the tests and the benchmarks
#   bash scripts/setup.sh app   the application alone: no test packages, no test build
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-all}" in
  app) lists=(scripts/packages-app.txt) testing=OFF ;;
  all) lists=(scripts/packages-app.txt scripts/packages-test.txt) testing=ON ;;
  *) echo "usage: bash scripts/setup.sh [app]" >&2; exit 2 ;;
esac

mapfile -t packages < <(cat "${lists[@]}" | grep -v '^#' | sed '/^$/d')
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The machine image may ship its own Node.js and npm; Debian's are the fallback.
command -v npm >/dev/null || missing+=(nodejs npm)
if [ "${#missing[@]}" -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi

# One build folder either way: switching only changes which targets it holds.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING="$testing" ${QW_CMAKE_ARGS:-}
cmake --build build -j"$(nproc)"
