#!/usr/bin/env bash
# Runs a command inside a Wine session of its own: makes the prefix when it is
# missing, starts one persistent wineserver for the current display (so that
# no test starts the session and inherits its pipes), keeps the session's
# desktop up, runs the command and ends the server again. Expects DISPLAY
# (run it under xvfb-run) and the settings of wine-env.sh.
set -uo pipefail
log="$KESTRELPAD_SESSION_LOG"

# One session per build at a time: a second one would end the first one's
# server. fd 9 is closed for whatever outlives this script.
exec 9>"$log.lock"
if ! flock -n 9; then
  echo "wine-session: waiting for the other session of this build to end" >&2
  flock 9
fi
: >"$log"

# A prefix counts as made once all of its settings are in (the stamp). The
# scripts make it again only where it is theirs: the build folder's own, or
# one they made (the mark); any other folder is left exactly as it is.
made_mark="$WINEPREFIX/.made-by-kestrelpad"
if [ ! -f "$WINEPREFIX/.settings-done" ]; then
  if [ -f "$made_mark" ] || [ "${KESTRELPAD_PREFIX_IS_OURS:-}" = yes ]; then
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
  elif [ -n "$(ls -A "$WINEPREFIX" 2>/dev/null)" ]; then
    echo "wine-session: $WINEPREFIX holds what these scripts did not make; not touching it" >&2
    echo "wine-session: name a new or empty folder in KESTRELPAD_WINEPREFIX, or leave it unset" >&2
    exit 1
  fi
  mkdir -p "$WINEPREFIX" && touch "$made_mark" || exit 1
  wine wineboot -i >>"$log" 2>&1 9>&-
  # Without a window manager every DestroyWindow of a shown window stalls.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$log" 2>&1 9>&-
  # The windows ask for the face 微软雅黑; the Debian CJK font stands in for it.
  for face in '微软雅黑' 'Microsoft YaHei'; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d 'WenQuanYi Micro Hei' /f >>"$log" 2>&1 9>&-
  done
  # A crash ends its process at once, with a failing exit code: the crash
  # debugger would wait, and the one that shows no dialog exits with 0.
  aedebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
  wine reg add "$aedebug" /v Debugger /d 'no-crash-debugger' /f >>"$log" 2>&1 9>&-
  wine reg add "$aedebug" /v Auto /d 1 /f >>"$log" 2>&1 9>&-
  wineserver -w
  touch "$WINEPREFIX/.settings-done"
fi

# A server left from another display cannot create windows: end it first.
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
wineserver -p 9>&- >>"$log" 2>&1
wine wineboot >>"$log" 2>&1 9>&- </dev/null

end_session() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  wait 2>/dev/null
}

# The desktop starts with the first program that needs it and inherits its
# standard handles, and the server closes it once no program has used it for
# a while. The holder starts it with the log as its output and keeps it up
# until the session ends; nothing runs before it says so.
held="$log.holder"
: >"$held"
wine "$KESTRELPAD_DESKTOP_HOLDER" >"$held" 2>>"$log" 9>&- </dev/null &
holder=$!
deadline=$((SECONDS + 600))
until grep -qs 'desktop held' "$held"; do
  if ! kill -0 "$holder" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
    echo "wine-session: the desktop did not come up; see $log" >&2
    end_session
    exit 1
  fi
  sleep 0.2
done

"$@"
rc=$?
end_session
exit $rc
