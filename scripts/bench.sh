#!/usr/bin/env bash
# Builds and runs the timing programs under Wine (never part of the tests).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/arch.sh"
source "$root/scripts/interrupt.sh"
arch=$run_arch
build=$(build_dir_of "$arch")
wrap=() note=""
if [ "$arch" = i686 ] && [ "$i686_emulated" = yes ]; then
  wrap=(bash "$root/scripts/emulate-i386.sh")
  note=" under the emulator (its times are the emulator's, not the program's)"
fi
echo "bench: the $arch build$note"
lock_build "$build"
if ! run_waited bash "$root/scripts/build.sh" "$arch" >"$build/build.log" 2>&1; then
  tail -40 "$build/build.log" >&2
  echo "bench: the build failed (above, and in $build/build.log)" >&2
  exit 1
fi
source "$root/scripts/wine-env.sh"
cd "$build/bin"
run_waited "${wrap[@]}" bash "$root/scripts/headless.sh" bash "$root/scripts/wine-session.sh" \
  bash -c 'wine transforms_bench.exe && wine screenshot_bench.exe && wine preview_bench.exe && wine magnifier_bench.exe && wine dispatch_bench.exe && wine bmp_decode_bench.exe'
