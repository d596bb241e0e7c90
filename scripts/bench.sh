#!/usr/bin/env bash
# Builds and runs the timing programs under Wine (never part of the tests).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/arch.sh"
arch=$run_arch
build=$(build_dir_of "$arch")
wrap=() note=""
if [ "$arch" = i686 ] && [ "$i686_emulated" = yes ]; then
  wrap=(bash "$root/scripts/emulate-i386.sh")
  note=" under the emulator (its times are the emulator's, not the program's)"
fi
echo "bench: the $arch build$note"
bash "$root/scripts/build.sh" "$arch" >/dev/null
source "$root/scripts/wine-env.sh"
cd "$build/bin"
"${wrap[@]}" xvfb-run -a -s "-screen 0 1280x1024x24" bash "$root/scripts/wine-session.sh" \
  bash -c 'wine transforms_bench.exe && wine screenshot_bench.exe && wine preview_bench.exe && wine magnifier_bench.exe && wine dispatch_bench.exe && wine bmp_decode_bench.exe'
