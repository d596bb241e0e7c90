#!/usr/bin/env bash
# Builds and runs the timing programs under Wine (never part of the tests).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/arch.sh"
arch=$run_arch
build=$(build_dir_of "$arch")
echo "bench: the $arch build"
bash "$root/scripts/build.sh" "$arch" >/dev/null
source "$root/scripts/wine-env.sh"
cd "$build/bin"
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$root/scripts/wine-session.sh" \
  bash -c 'wine transforms_bench.exe && wine screenshot_bench.exe && wine preview_bench.exe && wine magnifier_bench.exe && wine dispatch_bench.exe && wine bmp_decode_bench.exe'
