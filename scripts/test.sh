#!/usr/bin/env bash
# Builds everything and runs every test under Wine inside a private Xvfb.
#
# Two suites run: the 32-bit program's (the product) and that of the 64-bit
# build of the same sources, so that neither rots. The 32-bit one runs
# natively where the host runs 32-bit code, else under qemu's user-mode
# emulator registered only inside a private namespace (scripts/emulate-i386.sh;
# KESTRELPAD_EMULATE_I386=1 takes that way on any host). KESTRELPAD_ARCH=i686
# or x86_64 runs the suite of that one only. Arguments go to ctest.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/arch.sh"

describe() { # arch
  case "$1" in
    i686) if [ "$i686_emulated" = yes ]; then
            echo "the i686 suite under qemu's i386 emulator in a private namespace$([ "$host_32bit" = no ] && echo ' (this host runs no 32-bit code)')"
          else
            echo "the i686 suite natively"
          fi ;;
    x86_64) echo "the x86_64 suite under 64-bit Wine" ;;
  esac
}
if [ -n "${KESTRELPAD_ARCH:-}" ]; then suites=("$KESTRELPAD_ARCH"); else suites=(i686 x86_64); fi
plan=$(for arch in "${suites[@]}"; do describe "$arch"; done | paste -sd ';' | sed 's/;/, then /')
echo "test: running $plan"

# The tests that failed, by the summary of a ctest log.
failed_tests() { sed -n '/^The following tests FAILED:/,$p' "$1" | sed -n -E 's/^[[:space:]]*[0-9]+ - (.+) \([^()]*\)$/\1/p'; }
# Those whose process ended by a signal. Under Wine a fault of the program
# itself ends its process with an exit code; a signal means Wine, or the
# emulator, died under it.
signal_deaths() { # ctest log
  sed -n '/^The following tests FAILED:/,$p' "$1" |
    sed -n -E 's/^[[:space:]]*[0-9]+ - (.+) \((SEGFAULT|ILLEGAL|INTERRUPT|NUMERICAL|OTHER_FAULT|BUS_ERROR|Exception|Subprocess aborted|Subprocess killed|Child aborted)\)$/\1/p'
}
# Those whose program printed nothing at all: Wine ended it before it started
# (a test program's first words are gtest's, before any test code runs).
unstarted() { # ctest's LastTest.log
  awk '/^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name) }
       /^Output:$/ { getline; getline; if ($0 == "<end of output>") print name }' "$1"
}

# Runs ctest for one suite in a Wine session of its own, its output kept in $log.
run_suite() { # arch log ctest-args...
  local arch=$1 log=$2; shift 2
  local wrap=()
  [ "$arch" = i686 ] && [ "$i686_emulated" = yes ] && wrap=(bash "$root/scripts/emulate-i386.sh")
  (
    build=$(build_dir_of "$arch")
    source "$root/scripts/wine-env.sh"
    "${wrap[@]}" xvfb-run -a -s "-screen 0 1280x1024x24" \
      bash "$root/scripts/wine-session.sh" \
      ctest --test-dir "$build" --output-on-failure --timeout "$timeout" -j "$(nproc)" "$@"
  ) 2>&1 | tee "$log"
}

# Each suite runs even when the one before failed; any failure fails the command.
failed=()
for arch in "${suites[@]}"; do
  build=$(build_dir_of "$arch")
  bash "$root/scripts/build.sh" "$arch"
  # Bounds grow for the emulated run; no check changes.
  if [ "$arch" = i686 ] && [ "$i686_emulated" = yes ]; then scale=$i686_emulated_wait_scale; else scale=1; fi
  export KESTRELPAD_WAIT_SCALE=$scale
  timeout=$((300 * scale))
  log="$build/ctest.log"
  echo "test: $(describe "$arch")"
  if run_suite "$arch" "$log" "$@"; then continue; fi
  # A test that never started, or whose Wine or emulator died, says nothing
  # of the program: each is named and, when nothing else failed, runs again
  # and must then pass in full.
  mapfile -t failures < <(failed_tests "$log")
  died=() silent=()
  mapfile -t died < <(signal_deaths "$log")
  if [ ${#failures[@]} -gt 0 ]; then
    mapfile -t silent < <(unstarted "$build/Testing/Temporary/LastTest.log" | grep -Fx -f <(printf '%s\n' "${failures[@]}") || true)
  fi
  [ ${#died[@]} = 0 ] || echo "test: Wine or the emulator died by a signal under ${died[*]}: not a failure of the program, which would end with an exit code"
  [ ${#silent[@]} = 0 ] || echo "test: Wine ended ${silent[*]} before it printed a word: the program never started"
  mapfile -t again < <(printf '%s\n' "${died[@]}" "${silent[@]}" | sed '/^$/d' | sort -u)
  if [ ${#again[@]} -gt 0 ] && [ ${#again[@]} = ${#failures[@]} ]; then
    echo "test: nothing else failed: running them again"
    # (Test names hold letters, digits, _ / and dots.)
    pattern=$(printf '%s\n' "${again[@]}" | sed 's/[.]/\\./g' | paste -sd '|')
    if run_suite "$arch" "$build/ctest-again.log" -R "^($pattern)\$"; then
      echo "test: the $arch suite passed, ${again[*]} on a second run"
      continue
    fi
  fi
  failed+=("$arch")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "test: the ${failed[*]} suite failed"
  exit 1
fi
echo "test: ran $plan: all passed"
