#!/usr/bin/env bash
# Runs a command inside a Wine session of its own: makes the prefix when it is
# missing, starts one persistent wineserver for the current display (so that
# no test starts the session and inherits its pipes), keeps the session's
# desktop up, runs the command and ends the server again, also when it is
# interrupted. Expects DISPLAY (run it under scripts/headless.sh) and the
# settings of wine-env.sh.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/interrupt.sh"
log="$KESTRELPAD_SESSION_LOG"

# One session per build at a time: a second one would end the first one's
# server. fd 9 (and the command's hold on the build, fd 8: see lock_build in
# arch.sh) is closed for whatever may outlive this script.
exec 9>"$log.lock"
if ! flock -n 9; then
  echo "wine-session: waiting for the other session of this build to end" >&2
  flock 9
fi
: >"$log"

# The server and Wine's service processes sit in process groups of their own:
# neither Ctrl-C nor the end of this script reaches them. (`wineserver -w`
# has a bound: a server that does not end must not hang the command.)
end_session() {
  wineserver -k >/dev/null 2>&1 || true
  timeout 30 wineserver -w >/dev/null 2>&1 || true
}
on_exit end_session

# Each step of making a prefix; the first that fails says what failed.
step() { # what command...
  local what=$1; shift
  if ! "$@" >>"$log" 2>&1 8>&- 9>&- </dev/null; then
    echo "wine-session: making the prefix $WINEPREFIX failed at: $what; see $log" >&2
    exit 1
  fi
}

# A prefix counts as made once every step of making it succeeded (the
# stamp): one whose making failed or was interrupted is made again. The
# scripts make it again only where it is theirs: the build folder's own, or
# one they made (the mark); any other folder is left exactly as it is.
made_mark="$WINEPREFIX/.made-by-kestrelpad"
if [ ! -f "$WINEPREFIX/.settings-done" ]; then
  if [ -e "$WINEPREFIX" ] && [ ! -d "$WINEPREFIX" ]; then
    echo "wine-session: $WINEPREFIX is a file, not a folder for a Wine prefix; not touching it" >&2
    echo "wine-session: name a new or empty folder in KESTRELPAD_WINEPREFIX, or leave it unset" >&2
    exit 1
  fi
  if [ -f "$made_mark" ] || [ "${KESTRELPAD_PREFIX_IS_OURS:-}" = yes ]; then
    end_session
    rm -rf "$WINEPREFIX"
  elif [ -n "$(ls -A "$WINEPREFIX" 2>/dev/null)" ]; then
    echo "wine-session: $WINEPREFIX holds what these scripts did not make; not touching it" >&2
    echo "wine-session: name a new or empty folder in KESTRELPAD_WINEPREFIX, or leave it unset" >&2
    exit 1
  fi
  mkdir -p "$WINEPREFIX"
  touch "$made_mark"
  step "wineboot -i" run_waited wine wineboot -i
  # Without a window manager every DestroyWindow of a shown window stalls.
  step "the X11 driver's Managed key" run_waited wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f
  # The windows ask for the face 微软雅黑; the Debian CJK font stands in for it.
  for face in '微软雅黑' 'Microsoft YaHei'; do
    step "the font replacement for $face" run_waited wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d 'WenQuanYi Micro Hei' /f
  done
  # A crash ends its process at once, with a failing exit code: the crash
  # debugger would wait, and the one that shows no dialog exits with 0.
  aedebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
  step "the crash debugger" run_waited wine reg add "$aedebug" /v Debugger /d 'no-crash-debugger' /f
  step "the crash debugger's Auto" run_waited wine reg add "$aedebug" /v Auto /d 1 /f
  # The registry reaches its files when the server ends.
  step "writing the registry" run_waited wineserver -w
  touch "$WINEPREFIX/.settings-done"
fi

# A server left from another display cannot create windows: end it first.
end_session
if ! wineserver -p 8>&- 9>&- >>"$log" 2>&1; then
  echo "wine-session: the wineserver did not start; see $log" >&2
  exit 1
fi
if ! run_waited wine wineboot >>"$log" 2>&1 8>&- 9>&- </dev/null; then
  echo "wine-session: wineboot failed; see $log" >&2
  exit 1
fi

# The desktop starts with the first program that needs it and inherits its
# standard handles, and the server closes it once no program has used it for
# a while. The holder starts it with the log as its output and keeps it up
# until the session ends; nothing runs before it says so.
held="$log.holder"
: >"$held"
wine "$KESTRELPAD_DESKTOP_HOLDER" >"$held" 2>>"$log" 8>&- 9>&- </dev/null &
holder=$!
deadline=$((SECONDS + 600))
until grep -qs 'desktop held' "$held"; do
  if ! kill -0 "$holder" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
    echo "wine-session: the desktop did not come up; see $log" >&2
    exit 1
  fi
  sleep 0.2
done

rc=0
run_waited "$@" 9>&- || rc=$?
exit $rc
