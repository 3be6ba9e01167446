#!/usr/bin/env bash
# Builds the application and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh app
# Without a graphical session GTK could only say that it cannot open a display.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "quirewise is built (build/src/main/quirewise), but its window needs a graphical session:" \
       "neither DISPLAY nor WAYLAND_DISPLAY is set. Run scripts/start.sh in a desktop session" \
       "(or over ssh -X)." >&2
  exit 1
fi
exec ./build/src/main/quirewise
