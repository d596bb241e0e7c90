#!/usr/bin/env bash
# Builds everything and runs every test under Wine inside a private Xvfb.
#
# First the scripts' own tests (tests/scripts/), then two suites: the 32-bit
# program's (the product) and that of the 64-bit build of the same sources,
# so that neither rots. The 32-bit one runs natively where the host runs
# 32-bit code, else under qemu's user-mode emulator registered only inside a
# private namespace (scripts/emulate-i386.sh; KESTRELPAD_EMULATE_I386=1 takes
# that way on any host). KESTRELPAD_ARCH=i686 or x86_64 runs the suite of that
# one only. Arguments go to ctest.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/arch.sh"
source "$root/scripts/interrupt.sh"

# How long this host takes to start an emulated 32-bit test program when it
# is otherwise idle (8 cores), in milliseconds: the emulated suite's bounds
# grow with what it takes now, measured once at the suite's start, by at
# most emulated_most_factor (a test that hangs must still end within CI's time).
emulated_start_reference_ms=400
emulated_most_factor=10

# The part that runs inside the suite's Wine session: the bounds, then ctest.
if [ "${1:-}" = "--inside" ]; then
  shift
  arch=$1; shift
  scale=$kestrelpad_wait_scale
  build=$(build_dir_of "$arch")
  if [ "$arch" = i686 ] && [ "$i686_emulated" = yes ]; then
    # The emulator's own factor, or more where this host is slower now (a
    # loaded machine, fewer cores), within the tests' cap.
    start=$(date +%s%N)
    (cd "$build/bin" && wine tools_tests.exe --gtest_list_tests >/dev/null 2>&1) || true
    took_ms=$(( ($(date +%s%N) - start) / 1000000 ))
    factor=$(( (i686_emulated_wait_scale * took_ms + emulated_start_reference_ms - 1) / emulated_start_reference_ms ))
    [ "$factor" -ge "$i686_emulated_wait_scale" ] || factor=$i686_emulated_wait_scale
    [ "$factor" -le "$emulated_most_factor" ] || factor=$emulated_most_factor
    scale=$(emulated_wait_scale "$factor")
    echo "test: an emulated test program took $took_ms ms to start here (about $emulated_start_reference_ms on an idle host): every bound grows $scale times"
    # Fewer at a time: each emulated program needs a core of its own far longer.
    cores=$(nproc)
    jobs=$(( cores > 3 ? cores / 2 : 2 ))
  else
    jobs=$(nproc)
  fi
  export KESTRELPAD_WAIT_SCALE=$scale
  rc=0
  run_waited ctest --test-dir "$build" --output-on-failure --timeout $((300 * scale)) -j "$jobs" "$@" || rc=$?
  exit $rc
fi

describe() { # arch
  case "$1" in
    i686) if [ "$i686_emulated" = no ]; then
            echo "the i686 suite natively"
          elif [ "$host_32bit" = no ]; then
            echo "the i686 suite under qemu's i386 emulator in a private namespace (this host runs no 32-bit code)"
          else
            echo "the i686 suite under qemu's i386 emulator in a private namespace"
          fi ;;
    x86_64) echo "the x86_64 suite under 64-bit Wine" ;;
  esac
}
if [ -n "${KESTRELPAD_ARCH:-}" ]; then suites=("$KESTRELPAD_ARCH"); else suites=(i686 x86_64); fi
plan=""
for arch in "${suites[@]}"; do plan="${plan:+$plan, then }$(describe "$arch")"; done
echo "test: running the scripts' own tests, then $plan"

source "$root/scripts/ctest-log.sh"

# Runs ctest for one suite in a private X server and a Wine session of its
# own, its output kept in $log.
run_suite() { # arch log ctest-args...
  local arch=$1 log=$2; shift 2
  local wrap=()
  if [ "$arch" = i686 ] && [ "$i686_emulated" = yes ]; then wrap=(bash "$root/scripts/emulate-i386.sh"); fi
  (
    build=$(build_dir_of "$arch")
    source "$root/scripts/wine-env.sh"
    "${wrap[@]}" bash "$root/scripts/headless.sh" bash "$root/scripts/wine-session.sh" \
      bash "$root/scripts/test.sh" --inside "$arch" "$@"
  ) 2>&1 | tee -i "$log"
}

# The scripts' own tests run on every host: they take the ways that this
# host's commands do not.
failed=()
if ! run_waited bash "$root/tests/scripts/run.sh"; then failed+=("scripts'"); fi

# Each suite runs even when the one before failed; any failure fails the command.
for arch in "${suites[@]}"; do
  build=$(build_dir_of "$arch")
  lock_build "$build"
  run_waited bash "$root/scripts/build.sh" "$arch"
  log="$build/ctest.log"
  echo "test: $(describe "$arch")"
  if run_waited run_suite "$arch" "$log" "$@"; then continue; fi
  # A test that never started, or whose Wine or emulator died, says nothing
  # of the program unless its output holds a failed check: each is named
  # and, when nothing else failed, runs again and must then pass in full.
  failures=() again=()
  mapfile -t failures < <(failed_tests "$log")
  mapfile -t again < <(blameless_failures "$log" "$build/Testing/Temporary/LastTest.log")
  [ ${#again[@]} = 0 ] || echo "test: Wine or the emulator died under ${again[*]}, or Wine ended it before it printed a word, with no failed check in its output: not a failure of the program"
  if [ ${#again[@]} -gt 0 ] && [ ${#again[@]} = ${#failures[@]} ]; then
    echo "test: nothing else failed: running them again"
    # (Test names hold letters, digits, _ / and dots.)
    pattern=$(printf '%s\n' "${again[@]}" | sed 's/[.]/\\./g' | paste -sd '|')
    if run_waited run_suite "$arch" "$build/ctest-again.log" -R "^($pattern)\$"; then
      echo "test: the $arch suite passed, ${again[*]} on a second run"
      continue
    fi
  fi
  failed+=("$arch")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "test: the ${failed[*]} tests failed"
  exit 1
fi
echo "test: ran the scripts' own tests, then $plan: all passed"
