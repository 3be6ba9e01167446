#!/usr/bin/env bash
# The road benchmark in one command: a private session bus and a virtual display, then
# run.mjs with the arguments given (see its head), from the repository's top.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec dbus-run-session -- xvfb-run -a node bench/word-road-bench/run.mjs "$@"
