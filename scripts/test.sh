#!/usr/bin/env bash
# Builds everything and runs every test under Wine inside a private Xvfb.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh"
source "$root/scripts/wine-env.sh"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  bash "$root/scripts/wine-session.sh" \
  ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$(nproc)" "$@"
