#!/usr/bin/env bash
# Runs a platform test binary on a display and a session bus of its own, so that it
# never meets the user's desktop, and never waits forever.
set -euo pipefail
exec timeout --kill-after=10 300 \
  xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" \
  dbus-run-session -- "$@"
