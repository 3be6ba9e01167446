#!/usr/bin/env bash
# Builds everything and runs every test: front end under Node, host core under ctest,
# and the real application under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

npm test
ctest --test-dir build --output-on-failure -j"$(nproc)"
# A private session bus: without one, GTK would try to autolaunch a bus that outlives
# the run (or wait for it).
# One file at a time: each starts the application on the same display.
dbus-run-session -- xvfb-run -a node --test --test-concurrency=1 tests/e2e/
