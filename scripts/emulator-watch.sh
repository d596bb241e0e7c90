# Sourced by emulate-i386.sh (and the scripts' own tests): ends the children
# that qemu's user-mode emulator deadlocks at their fork.
#
# Wine starts every process by forking the starting one, and a program under
# test forks from one thread while others run. Now and then the emulator's
# child then waits for ever on a lock of the emulator's own that another
# thread held at the fork (its main thread in a futex on an address inside
# the emulator's image, as was seen on a loaded host), and never gets to exec
# the new program. Wine's start waits for that child without end, and so does
# the test. Ended, the child closes its connection to the Wine server, the
# start fails with ERROR_INTERNAL_ERROR, and the program starts it again.

# The range of the emulator's own memory in a process: from its image's first
# mapping to the end of the nameless mapping (its .bss) right after its last.
# $1: the process's /proc folder; $2: the emulator's path.
emulator_range() {
  awk -v q="$2" '
    { split($1, r, "-") }
    $6 == q { if (lo == "") lo = r[1]; hi = r[2]; last = NR; next }
    last && NR == last + 1 && NF == 5 { hi = r[2] }
    END { if (lo != "") print lo, hi }' "$1/maps" 2>/dev/null
}

# Whether every thread of the process waits in a futex on an address inside
# the emulator's own memory: nothing of the program runs or can run again.
# $1: the process's /proc folder; $2: the emulator's path.
stuck_in_emulator() {
  local range lo hi task call addr rest any=no
  range=$(emulator_range "$1" "$2") || return 1
  read -r lo hi <<<"$range" || return 1
  [ -n "$lo" ] && [ -n "$hi" ] || return 1
  for task in "$1"/task/*; do
    read -r call addr rest <"$task/syscall" 2>/dev/null || return 1
    [ "$call" = 202 ] || return 1
    [[ $addr == 0x* ]] || return 1
    (( addr >= 0x$lo && addr < 0x$hi )) || return 1
    any=yes
  done
  [ "$any" = yes ]
}

# Looks every $1 seconds at the emulator's processes of this namespace (and
# no others), and ends one that is stuck in two looks in a row, saying so.
# Runs until it is ended.
watch_emulator_forks() { # interval emulator-path
  local interval=$1 qemu=$2 me dir pid start seen="" now
  me=$(readlink /proc/self/ns/user) || return 0
  while sleep "$interval"; do
    now=""
    for dir in /proc/[0-9]*; do
      [ "$(readlink "$dir/exe" 2>/dev/null)" = "$qemu" ] || continue
      [ "$(readlink "$dir/ns/user" 2>/dev/null)" = "$me" ] || continue
      stuck_in_emulator "$dir" "$qemu" || continue
      pid=${dir#/proc/}
      # The start time tells a process from a later one under the same id.
      start=$(sed 's/.*) //' "$dir/stat" 2>/dev/null | cut -d' ' -f20) || continue
      if [[ " $seen " == *" $pid:$start "* ]]; then
        echo "emulate-i386: ended process $pid ($(tr '\0' ' ' <"$dir/cmdline" 2>/dev/null | cut -c1-160)): the emulator deadlocked it at its fork" >&2
        kill -KILL "$pid" 2>/dev/null || true
      else
        now="$now $pid:$start"
      fi
    done
    seen=$now
  done
}
