#!/usr/bin/env bash
# Builds everything and runs every test under Wine inside a private Xvfb.
#
# Where the host runs 32-bit code, the suite runs for the 32-bit program and
# then for the 64-bit build of the same sources, so that neither rots; where
# it cannot, the 32-bit program is still built (it must compile and link) and
# the suite runs for the 64-bit build. KESTRELPAD_ARCH=i686 or x86_64 runs
# the suite of that one only. Arguments go to ctest.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/arch.sh"

if [ -n "${KESTRELPAD_ARCH:-}" ]; then
  suites=("$KESTRELPAD_ARCH")
  echo "test: running the $KESTRELPAD_ARCH suite only (KESTRELPAD_ARCH)"
elif [ "$host_32bit" = yes ]; then
  suites=(i686 x86_64)
  echo "test: this host runs 32-bit code: running the i686 suite, then the x86_64 suite"
else
  suites=(x86_64)
  echo "test: this host runs no 32-bit code: building the i686 program without running it, and running the x86_64 suite"
  bash "$root/scripts/build.sh" i686
fi

# Each suite runs even when the one before failed; any failure fails the command.
failed=()
for arch in "${suites[@]}"; do
  build=$(build_dir_of "$arch")
  bash "$root/scripts/build.sh" "$arch"
  if ! (
    source "$root/scripts/wine-env.sh"
    echo "test: the $arch suite"
    xvfb-run -a -s "-screen 0 1280x1024x24" \
      bash "$root/scripts/wine-session.sh" \
      ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$(nproc)" "$@"
  ); then
    failed+=("$arch")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "test: the ${failed[*]} suite failed"
  exit 1
fi
