#!/usr/bin/env bash
# The road benchmark in one command: a private session bus and a virtual display, then
# run.mjs with the options given, from the repository's top.
# Usage: bash bench/word-road-bench/run.sh [--rounds N] [--before OTHER_AUTOMATION_BINARY]
#          [--trees headers,2000,20000,200000,repo] [--keep] [--rounds-only]
set -euo pipefail
cd "$(dirname "$0")/../.."
exec dbus-run-session -- xvfb-run -a node bench/word-road-bench/run.mjs "$@"
