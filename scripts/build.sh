#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything for one
# architecture (the first argument, i686 or x86_64; else the one this host
# runs) into build/ARCH. Further arguments go to the build tool.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/arch.sh"
arch=$run_arch
case "${1:-}" in i686|x86_64) arch=$1; shift ;; esac
bash "$root/scripts/setup.sh"
build=$(build_dir_of "$arch")
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$arch.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" "$@"
