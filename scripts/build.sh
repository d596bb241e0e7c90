#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything for one
# architecture (the first argument, i686 or x86_64; else the one this host
# runs) into build/ARCH. Further arguments go to the build tool.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/arch.sh"
source "$root/scripts/interrupt.sh"
arch=$run_arch
case "${1:-}" in i686|x86_64) arch=$1; shift ;; esac
run_waited bash "$root/scripts/setup.sh"
build=$(build_dir_of "$arch")
lock_build "$build"
# A configuration that was interrupted or failed leaves a cache without the
# build files: configure again until they are there.
if [ ! -f "$build/build.ninja" ]; then
  log="$build/configure.log"
  if ! run_waited cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$arch.cmake" \
        -DCMAKE_BUILD_TYPE=Release >"$log" 2>&1; then
    cat "$log" >&2
    echo "build: configuring $build failed (above, and in $log)" >&2
    exit 1
  fi
fi
run_waited cmake --build "$build" "$@"
