#!/usr/bin/env bash
# The scripts' own tests: the ways through scripts/ that the host running
# them may never take (the 32-bit probe's three answers, bad settings, an
# interrupt, a killed test). Each case runs the scripts' code under the
# commands' own shell options. Runs on any Linux host in a few seconds.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrelpad-script-tests.XXXXXX")
trap 'rm -rf "$work"' EXIT
passed=0 failed=0

check() { # name, condition (evaluated)
  local name=$1
  if eval "$2"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name" >&2; fi
}

# Sources scripts/arch.sh as a command does and prints what it settled, or
# ends as the command would; status and standard error are kept too.
# $1: the environment's setting lines; $2: what to run after sourcing.
arch_run() { # env-assignments code
  out=$(env -i PATH="$PATH" HOME="${HOME:-/}" $1 bash -c '
    set -euo pipefail
    root=$1
    source "$root/scripts/arch.sh"
    eval "$2"' arch-run "$root" "$2" 2>"$work/err") && rc=0 || rc=$?
  err=$(cat "$work/err")
}

# --- The probe's three answers, under set -euo pipefail ---
# A program this host runs; one the kernel refuses by its format (an ELF for
# a machine no host here is: e_machine 0x7777); one without its run bit; a
# missing one.
cp /bin/true "$work/runs"
printf '\177ELF\002\001\001\000\000\000\000\000\000\000\000\000\002\000\167\167\001\000\000\000' >"$work/foreign"
head -c 64 /dev/zero >>"$work/foreign"
chmod +x "$work/foreign"
cp /bin/true "$work/no-run-bit"; chmod -x "$work/no-run-bit"
settled='unset host_32bit; judge_probe "$P"; settle_arch; echo "$host_32bit $i686_emulated $run_arch"'

arch_run "host_32bit=yes P=$work/runs" "$settled"
check "a probe that runs: 32-bit code runs here, natively" '[ "$rc:$out" = "0:yes no i686" ]'
arch_run "host_32bit=yes P=$work/foreign" "$settled"
check "a probe the kernel refuses: no 32-bit code, emulated, the 64-bit program runs" '[ "$rc:$out" = "0:no yes x86_64" ]'
arch_run "host_32bit=yes P=$work/foreign KESTRELPAD_ARCH=i686" "$settled"
check "no 32-bit code, KESTRELPAD_ARCH=i686: the 32-bit program, emulated" '[ "$rc:$out" = "0:no yes i686" ]'
arch_run "host_32bit=yes P=$work/no-run-bit" "$settled"
check "a probe without its run bit stops the command" '[ "$rc" = 1 ] && [ -z "$out" ]'
check "... saying what failed" '[[ $err == *"could not run (exit status 126)"*"Permission denied"* ]]'
arch_run "host_32bit=yes P=$work/missing" "$settled"
check "a missing probe stops the command, saying what failed" '[ "$rc" = 1 ] && [[ $err == *"could not run (exit status 127)"* ]]'

# The whole way as the commands take it, in a project folder of its own: the
# real probe, written and run, gives an answer on this host.
mkdir -p "$work/project/scripts" && cp "$root/scripts/arch.sh" "$work/project/scripts/"
out=$(env -i PATH="$PATH" bash -c 'set -euo pipefail; root=$1; source "$root/scripts/arch.sh"; echo "$host_32bit"' \
        x "$work/project" 2>"$work/err") && rc=0 || rc=$?
check "the probe as the commands run it answers yes or no on this host" '[[ $rc = 0 && ( $out = yes || $out = no ) ]]'
check "... and leaves no probe behind" '[ -z "$(ls "$work/project/.deps")" ]'
rm -rf "$work/project/.deps"; cp /dev/null "$work/project/.deps"
out=$(env -i PATH="$PATH" bash -c 'set -euo pipefail; root=$1; source "$root/scripts/arch.sh"; echo "$host_32bit"' \
        x "$work/project" 2>"$work/err") && rc=0 || rc=$?
check "a probe that cannot be written stops the command, saying so" '[ "$rc" = 1 ] && grep -q '\''arch: cannot make'\'' "$work/err"'

# --- Settings: checked before anything runs or is written ---
rm -f "$work/project/.deps"
out=$(env -i PATH="$PATH" KESTRELPAD_ARCH=arm bash -c 'set -euo pipefail; root=$1; source "$root/scripts/arch.sh"; echo ran' \
        x "$work/project" 2>"$work/err") && rc=0 || rc=$?
check "KESTRELPAD_ARCH=arm stops the command at once with a message" '[ "$rc" = 2 ] && [ -z "$out" ] && grep -q "KESTRELPAD_ARCH must be i686 or x86_64, not '\''arm'\''" "$work/err"'
check "... before the probe is written" '[ ! -e "$work/project/.deps" ]'

while IFS='|' read -r given want; do
  arch_run "host_32bit=no KESTRELPAD_WAIT_SCALE=$given" 'echo "$kestrelpad_wait_scale"'
  if [ "$want" = stop ]; then
    check "KESTRELPAD_WAIT_SCALE='$given' stops the command" '[ "$rc" = 2 ] && [ -z "$out" ] && [[ $err == *"KESTRELPAD_WAIT_SCALE must be a whole number from 1 to 20, not '\''$given'\''"* ]]'
  else
    check "KESTRELPAD_WAIT_SCALE='$given' is $want" '[ "$rc:$out" = "0:$want" ]'
  fi
done <<'CASES'
|1
1|1
7|7
007|7
20|20
0|stop
000|stop
21|stop
100|stop
99999999999999999999|stop
abc|stop
-3|stop
1.5|stop
4x|stop
CASES
arch_run "host_32bit=no" 'echo "$kestrelpad_wait_scale"'
check "KESTRELPAD_WAIT_SCALE unset is 1" '[ "$rc:$out" = "0:1" ]'
: >"$work/a-file"
arch_run "host_32bit=no KESTRELPAD_WINEPREFIX=$work/a-file" 'echo ran'
check "KESTRELPAD_WINEPREFIX naming a file stops the command, saying it is a file" '[ "$rc" = 2 ] && [ -z "$out" ] && [[ $err == *"names a file"* ]]'

# --- An interrupt ends everything below the script and runs its clean-ups ---
# The fixture holds a folder, a child, a grandchild, and a process in a
# session of its own that only its clean-up ends (as Wine's server is).
cat >"$work/held.sh" <<FIXTURE
set -euo pipefail
source "$root/scripts/interrupt.sh"
mkdir "$work/held"
on_exit "rm -rf '$work/held'"
bash -c 'setsid sleep 600 </dev/null >/dev/null 2>&1 & echo \$! >"$work/held/own-session"'
on_exit "kill \$(cat '$work/held/own-session') 2>/dev/null"
run_waited bash -c 'sleep 600 & echo \$! >"$work/held/grandchild"; wait' 
FIXTURE
bash "$work/held.sh" &
fixture=$!
for _ in $(seq 1 600); do [ -s "$work/held/grandchild" ] && break; sleep 0.05; done
own=$(cat "$work/held/own-session" 2>/dev/null) grand=$(cat "$work/held/grandchild" 2>/dev/null)
kill -TERM "$fixture"
wait "$fixture" && rc=0 || rc=$?
# Gone, or a zombie that nobody has reaped yet (an orphan's parent may be a
# process that never reaps); a signal takes a moment to land.
gone() {
  local _
  for _ in $(seq 1 200); do
    { ! kill -0 "$1" 2>/dev/null || [ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)" = Z ]; } && return 0
    sleep 0.05
  done
  return 1
}
check "SIGTERM stops the script with 143" '[ "$rc" = 143 ]'
check "... ends the process below its child" '[ -n "$grand" ] && gone "$grand"'
check "... runs its clean-ups" '[ ! -e "$work/held" ] && [ -n "$own" ] && gone "$own"'

# --- Which failed tests run again: those no failed check speaks of ---
source "$root/scripts/ctest-log.sh"
blameless=$(blameless_failures "$here/fixtures/ctest-output.txt" "$here/fixtures/LastTest.log" | paste -sd ' ')
check "tests whose Wine died or never started are run again; one with a failed check, and a plain failure, are not" \
  '[ "$blameless" = "Crash.SilentStart Crash.WineDied" ]' 

# --- The host's entry for the release, as apt lists its sources ---
# (apt-get stands in with a listing in apt's own order.)
mkdir -p "$work/bin"
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
cat "$APT_LISTING"
STUB
chmod +x "$work/bin/apt-get"
while IFS='|' read -r listing want; do
  printf '%b' "$listing" >"$work/listing"
  got=$(APT_LISTING="$work/listing" PATH="$work/bin:$PATH" bash -c \
          'set -euo pipefail; source "$1/scripts/apt-sources.sh"; release_entry bookworm' x "$root" 2>&1) || got="failed: $got"
  check "the release's entry of: $listing" '[ "$got" = "$want" ]'
done <<'CASES'
deb file:/srv/z/ bookworm a.sources:1 bookworm\ndeb file:/srv/a/ bookworm b.sources:1 bookworm\n|bookworm file:/srv/z/ a.sources:1
deb-src file:/srv/s/ bookworm a.sources:1 bookworm\ndeb file:/srv/m/ stable sources.list:2 bookworm\n|stable file:/srv/m/ sources.list:2
deb file:/srv/m/ stable sources.list:2 \n|stable file:/srv/m/ sources.list:2
deb file:/srv/t/ stable a.sources:1 trixie\ndeb file:/srv/b/ bookworm b.sources:1 bookworm\n|bookworm file:/srv/b/ b.sources:1
deb file:/srv/u/ bookworm-updates a.sources:1 bookworm-updates\n|
CASES

# --- The emulator's deadlocked fork children, from /proc folders made here ---
# The emulator's image and its .bss, as a static emulator maps them; then each
# case's threads, one /proc/PID/task/TID/syscall line each.
fake_proc() { # name syscall-lines...
  local dir="$work/proc/$1" n=0; shift
  mkdir -p "$dir/task"
  cat >"$dir/maps" <<'MAPS'
00400000-00401000 r--p 00000000 00:00 0
7f0d0e000000-7f0d0e54d000 r--p 00000000 fe:00 10977673                   /usr/bin/qemu-i386
7f0d0e54d000-7f0d0e8ab000 r-xp 0054d000 fe:00 10977673                   /usr/bin/qemu-i386
7f0d0ea15000-7f0d0eaaf000 rw-p 00a15000 fe:00 10977673                   /usr/bin/qemu-i386
7f0d0eaaf000-7f0d0eac4000 rw-p 00000000 00:00 0
7f0d0eade000-7f0d0eadf000 ---p 00000000 00:00 0
MAPS
  for line in "$@"; do n=$((n + 1)); mkdir -p "$dir/task/$n"; echo "$line" >"$dir/task/$n/syscall"; done
}
lock='202 0x7f0d0eabcf80 0x80 0x2 0x0 0x5 0x7f0d0d76ce90 0x7f0d0d5'
idle='202 0x7f0d0eabc008 0x0 0xffffffff 0x0 0x0 0x0 0x7f0d0dfff068'
while IFS='|' read -r name want line1 line2; do
  fake_proc "$name" "$line1" ${line2:+"$line2"}
  bash -c 'set -euo pipefail; source "$1/scripts/emulator-watch.sh"; stuck_in_emulator "$2" /usr/bin/qemu-i386' \
    x "$root" "$work/proc/$name" && got=stuck || got=no
  check "stuck in the emulator: $name" '[ "$got" = "$want" ]'
done <<CASES
both threads on the emulator's locks|stuck|$lock|$idle
a lock in its image's data|stuck|202 0x7f0d0ea20000 0x80 0x2|$idle
one thread reading (a program waiting on the Wine server)|no|0 0xb 0xa6f8c0 0x10|$idle
a futex of the program's own (guest memory)|no|202 0x40a66ff4 0x80 0x2|$idle
a futex past the emulator's memory|no|202 0x7f0d0eade800 0x80 0x2|$idle
a thread running|no|running|$idle
CASES
fake_proc nothing-of-the-emulator "$lock"
printf '00400000-00401000 r--p 00000000 00:00 0\n' >"$work/proc/nothing-of-the-emulator/maps"
bash -c 'set -euo pipefail; source "$1/scripts/emulator-watch.sh"; stuck_in_emulator "$2" /usr/bin/qemu-i386' \
  x "$root" "$work/proc/nothing-of-the-emulator" && got=stuck || got=no
check "no emulator mapped: not stuck" '[ "$got" = no ]'

echo "scripts: $passed passed, $failed failed"
[ "$failed" = 0 ]
