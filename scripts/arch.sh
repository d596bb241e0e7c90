# Sourced by every command, under its `set -euo pipefail`: checks the
# settings, finds out whether this host runs 32-bit code, which build the run
# command starts, and where each build lives.
#
# The product is the 32-bit program. Some hosts run no 32-bit code at all (a
# kernel with its 32-bit emulation switched off); there its suite runs under
# qemu's user-mode emulator (scripts/emulate-i386.sh) and the run command
# starts the 64-bit build of the same sources unless KESTRELPAD_ARCH=i686.

# The settings, before anything else runs or is written: a mistyped one stops
# the command with what is wrong.
case "${KESTRELPAD_ARCH:-}" in
  ""|i686|x86_64) ;;
  *) echo "KESTRELPAD_ARCH must be i686 or x86_64, not '$KESTRELPAD_ARCH'" >&2; exit 2 ;;
esac

# The factor by which every bound for an awaited event grows (the tests' own,
# ctest's, the run command's): a whole number from 1 to 20, 1 when unset.
# Read here alone; the commands take kestrelpad_wait_scale.
kestrelpad_most_wait_scale=20
case "${KESTRELPAD_WAIT_SCALE:-}" in
  "") kestrelpad_wait_scale=1 ;;
  *[!0-9]*)
    echo "KESTRELPAD_WAIT_SCALE must be a whole number from 1 to $kestrelpad_most_wait_scale, not '$KESTRELPAD_WAIT_SCALE'" >&2
    exit 2 ;;
  *)
    # (Leading zeros count for nothing; a long run of digits is out of range.)
    kestrelpad_wait_scale=$(echo "$KESTRELPAD_WAIT_SCALE" | sed 's/^0*//')
    if [ ${#kestrelpad_wait_scale} -gt 2 ] || [ "${kestrelpad_wait_scale:-0}" -lt 1 ] ||
       [ "$kestrelpad_wait_scale" -gt $kestrelpad_most_wait_scale ]; then
      echo "KESTRELPAD_WAIT_SCALE must be a whole number from 1 to $kestrelpad_most_wait_scale, not '$KESTRELPAD_WAIT_SCALE'" >&2
      exit 2
    fi ;;
esac

if [ -n "${KESTRELPAD_WINEPREFIX:-}" ] && [ -e "$KESTRELPAD_WINEPREFIX" ] && [ ! -d "$KESTRELPAD_WINEPREFIX" ]; then
  echo "KESTRELPAD_WINEPREFIX names a file, $KESTRELPAD_WINEPREFIX: it must name a folder, in which each build gets a prefix of its own" >&2
  exit 2
fi

# Whether the program at $1 runs. Sets host_32bit to yes when it ran, to no
# when the kernel refused its format (ENOEXEC: bash reports "cannot execute
# binary file"); any other outcome (a noexec mount, a missing file, no run
# bit) returns 1 with what failed on standard error.
judge_probe() { # program
  local out rc
  # (An assignment carries the command's status: under set -e a plain
  # out=$(...) would end the caller right here.)
  out=$(LC_ALL=C LANG=C bash -c '"$1"' probe "$1" 2>&1) && rc=0 || rc=$?
  if [ "$rc" = 0 ]; then
    host_32bit=yes
  elif [ "$rc" = 126 ] && [[ $out == *"cannot execute binary file"* ]]; then
    host_32bit=no
  else
    echo "arch: the 32-bit probe $1 could not run (exit status $rc): ${out:-no message}" >&2
    echo "arch: so it cannot tell whether this host runs 32-bit code" >&2
    return 1
  fi
}

# Whether this host executes 32-bit x86 code: run a tiny static 32-bit ELF
# (exit(0) through int 0x80) rather than trusting the kernel's version or
# config. It lies in the project's own cache, not in a temporary folder that
# may be mounted noexec; each command writes its own copy under a name of
# its own, so that commands started together do not trip over each other.
probe_32bit() {
  local dir="$root/.deps" probe rc=0
  if ! mkdir -p "$dir"; then
    echo "arch: cannot make $dir for the 32-bit probe" >&2
    exit 1
  fi
  probe="$dir/probe-i386.$$"
  if ! printf '\177ELF\001\001\001\000\000\000\000\000\000\000\000\000\002\000\003\000\001\000\000\000T\200\004\0104\000\000\000\000\000\000\000\000\000\000\0004\000 \000\001\000\000\000\000\000\000\000\001\000\000\000\000\000\000\000\000\200\004\010\000\200\004\010`\000\000\000`\000\000\000\005\000\000\000\000\020\000\000\270\001\000\000\000\273\000\000\000\000\315\200' >"$probe" ||
     ! chmod +x "$probe"; then
    echo "arch: cannot write the 32-bit probe $probe" >&2
    rm -f "$probe"
    exit 1
  fi
  judge_probe "$probe" || rc=$?
  rm -f "$probe"
  [ "$rc" = 0 ] || exit 1
}

# What follows from host_32bit: whether the 32-bit programs run under the
# emulator (where the host cannot run them, or when KESTRELPAD_EMULATE_I386=1
# asks for that way on any host) and which build the run command starts.
settle_arch() {
  if [ "$host_32bit" = no ] || [ "${KESTRELPAD_EMULATE_I386:-}" = 1 ]; then
    i686_emulated=yes
  else
    i686_emulated=no
  fi
  if [ -n "${KESTRELPAD_ARCH:-}" ]; then
    run_arch=$KESTRELPAD_ARCH
  elif [ "$host_32bit" = yes ]; then
    run_arch=i686
  else
    run_arch=x86_64
  fi
}

# The build folder of an architecture.
build_dir_of() { echo "${BUILD_DIR:-$root/build}/$1"; }

# Holds a build folder for this command, on fd 8, until the command ends or
# holds another: a second command on the same build waits here before it
# touches anything of it (the build, adbTool, the screenshot, the Wine shim
# and prefix). A script that the holding command calls holds it already.
lock_build() { # build folder
  if [ "${KESTRELPAD_HOLDS_BUILD:-}" = "$1" ]; then return 0; fi
  mkdir -p "$1"
  exec 8>"$1/.command.lock"
  if ! flock -n 8; then
    echo "${0##*/}: waiting for the other command using $1 to end" >&2
    flock 8
  fi
  export KESTRELPAD_HOLDS_BUILD=$1
}

# Probed once per command: the scripts it calls inherit the answer.
case "${host_32bit:-}" in
  yes|no) ;;
  *) probe_32bit ;;
esac
export host_32bit
settle_arch
# The emulated run is several times slower: scripts/test.sh and
# scripts/run.sh multiply the scale by this factor for it, or by more.
i686_emulated_wait_scale=4
# The scale given, times a factor, within the tests' cap.
emulated_wait_scale() { # factor
  local scale=$((kestrelpad_wait_scale * $1))
  if [ "$scale" -gt "$kestrelpad_most_wait_scale" ]; then scale=$kestrelpad_most_wait_scale; fi
  echo "$scale"
}
