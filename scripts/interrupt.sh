# Sourced by each command and by each script that holds something of its own
# (a Wine session, an X server, a temporary folder): an interrupt (Ctrl-C,
# SIGTERM, SIGHUP) stops the whole command, and each script on the way out
# ends what it started and removes what it made.
#
# Ctrl-C reaches every process of the terminal's foreground group, but
# SIGTERM reaches only the process it was sent to, and some of what a command
# starts sits in process groups of its own (Wine's server and its service
# processes). So on any of these signals a script sends SIGTERM to every
# process below it, waits for them to end, runs its clean-ups and exits.
# A command that may run long goes through run_waited: bash acts on a signal
# only between commands, and `wait` is where it can.

kp_cleanups=()
# Adds a command (one string, evaluated on the way out) to run when the
# script ends, however it ends; the last added runs first.
on_exit() { kp_cleanups=("$1" "${kp_cleanups[@]}"); }

kp_run_cleanups() {
  local c
  for c in "${kp_cleanups[@]}"; do eval "$c" || true; done
  kp_cleanups=()
}

# Every process below the given one, parents before their children.
descendants_of() { # pid
  ps -e -o pid=,ppid= 2>/dev/null | awk -v top="$1" '
    { parent[$1] = $2; order[NR] = $1 }
    END {
      want[top] = 1
      do {
        grew = 0
        for (i = 1; i <= NR; i++) { p = order[i]; if (!(p in want) && (parent[p] in want)) { want[p] = 1; grew = 1 } }
      } while (grew)
      for (i = 1; i <= NR; i++) if (order[i] != top && (order[i] in want)) print order[i]
    }' || true
}

# Ends every process below this script: SIGTERM, up to a minute for them to
# end (each script among them ends what it holds meanwhile), then SIGKILL.
end_descendants() {
  local pids left p _
  pids=$(descendants_of $$)
  if [ -z "$pids" ]; then return 0; fi
  # shellcheck disable=SC2086
  kill -TERM $pids 2>/dev/null || true
  for _ in $(seq 1 600); do
    left=""
    for p in $pids; do kill -0 "$p" 2>/dev/null && left="$left $p"; done
    [ -z "$left" ] && break
    sleep 0.1
  done
  # shellcheck disable=SC2086
  [ -z "$left" ] || kill -KILL $left 2>/dev/null || true
  wait 2>/dev/null || true
}

# The process group of a process, read without starting one.
kp_group_of() { # pid
  local line fields
  read -r line 2>/dev/null <"/proc/$1/stat" || return 0
  read -r -a fields <<<"${line##*) }"  # state, parent, group, ...
  echo "${fields[2]}"
}
# Whether a process other than this script is in this script's group (read
# without starting one, which would count itself).
kp_group_has_others() {
  local f line fields
  for f in /proc/[0-9]*/stat; do
    [ "${f//[!0-9]/}" != "$$" ] || continue
    read -r line 2>/dev/null <"$f" || continue
    read -r -a fields <<<"${line##*) }"
    [ "${fields[2]}" != "$$" ] || return 0
  done
  return 1
}

# Ctrl-C reaches every script of the command at once, and a script whose
# output goes through a pipe may find its reader gone: past this point a
# write that fails must not end the script before it has cleaned up.
kp_interrupted() { # signal number
  trap '' INT TERM HUP PIPE
  echo "${0##*/}: interrupted: ending what it started" >&2 || true
  end_descendants
  # A script that leads its process group (a command started from a
  # terminal) waits for the rest of the group: the scripts whose parents the
  # signal ended are still cleaning up.
  if [ "$(kp_group_of $$)" = "$$" ]; then
    local _
    for _ in $(seq 1 900); do
      kp_group_has_others || break
      sleep 0.1
    done
  fi
  exit $((128 + $1))
}
trap 'kp_interrupted 2' INT
trap 'kp_interrupted 15' TERM
trap 'kp_interrupted 1' HUP
trap 'kp_run_cleanups' EXIT

# Runs a command in the background and waits for it, returning its status:
# an interrupt is acted on at once, not once the command has ended.
run_waited() {
  local pid rc=0
  "$@" &
  pid=$!
  wait "$pid" || rc=$?
  return $rc
}
