#!/usr/bin/env bash
# Runs a command in which 32-bit x86 programs (32-bit Wine, the test programs
# it starts) run under qemu's user-mode emulator, for hosts that run no 32-bit
# code themselves.
#
# The emulator is registered for i386 ELF files only inside a private user and
# mount namespace with a binfmt_misc of its own (Linux 6.7 and later): the
# host, its own probe and every other process keep seeing what the host really
# runs. With the F flag the kernel opens the emulator at registration, so it
# serves every process of the namespace whatever its mounts.
set -euo pipefail

if [ "${1:-}" != --inside ]; then
  if ! command -v unshare >/dev/null; then
    echo "emulate-i386: unshare (util-linux) is missing" >&2
    exit 1
  fi
  exec unshare --user --map-root-user --mount --fork bash "${BASH_SOURCE[0]}" --inside "$@"
fi
shift

qemu=$(command -v qemu-i386 || true)
if [ -z "$qemu" ]; then
  echo "emulate-i386: qemu-i386 is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi
# qemu before 8 takes Wine's fixed-address reservations as hints, and every
# 32-bit Wine process then crawls through the address space for minutes.
said=$("$qemu" --version 2>&1) || said=""
version=$(sed -n 's/.*version \([0-9][0-9]*\)\..*/\1/p;T;q' <<<"$said")
if [ -z "$version" ] || [ "$version" -lt 8 ]; then
  echo "emulate-i386: $qemu is version ${version:-unknown}; 32-bit Wine needs qemu 8 or later" >&2
  exit 1
fi

if ! mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null; then
  echo "emulate-i386: this kernel gives a namespace no binfmt_misc of its own (Linux 6.7 or later does)," >&2
  echo "emulate-i386: and the emulator is never registered for the whole host: cannot run 32-bit programs here" >&2
  exit 1
fi
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\xfc\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
if ! printf ':kestrelpad-i386:M::%s:%s:%s:F' "$magic" "$mask" "$qemu" >/proc/sys/fs/binfmt_misc/register; then
  echo "emulate-i386: cannot register $qemu for i386 programs in this namespace's binfmt_misc" >&2
  exit 1
fi
source "$(dirname "${BASH_SOURCE[0]}")/emulator-watch.sh"
qemu_path=$(readlink -f "$qemu")
( set +e; watch_emulator_forks 30 "$qemu_path" ) &
watcher=$!
rc=0
"$@" || rc=$?
# Its sleep goes with it.
waiting=$(pgrep -P "$watcher" || true)
kill "$watcher" $waiting 2>/dev/null || true
wait "$watcher" 2>/dev/null || true
exit "$rc"
