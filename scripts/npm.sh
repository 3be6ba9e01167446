#!/usr/bin/env bash
# Runs npm: the machine's own, or else the npm command line from the npm registry
# (scripts/fetch-npm.mjs), so that a fresh Debian 12 needs only its nodejs package.
set -euo pipefail
if command -v npm >/dev/null; then exec npm "$@"; fi
entry=$(node "$(dirname "$0")/fetch-npm.mjs")
# Its notice of newer releases would point at ones that Node.js 18 cannot run.
npm_config_update_notifier=false exec node "$entry" "$@"
