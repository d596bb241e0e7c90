#!/usr/bin/env bash
# Runs a command inside a Wine session of its own: makes the prefix when it is
# missing, starts one persistent wineserver for the current display (so that
# no test starts the session and inherits its pipes), runs the command and
# ends the server again. Expects DISPLAY (run it under xvfb-run) and the
# settings of wine-env.sh.
set -uo pipefail
log="$WINEPREFIX.log"

# A prefix counts as made once all of its settings are in (the stamp).
if [ ! -f "$WINEPREFIX/.settings-done" ]; then
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
  wine wineboot -i >"$log" 2>&1
  # Without a window manager every DestroyWindow of a shown window stalls.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$log" 2>&1
  # The windows ask for the face 微软雅黑; the Debian CJK font stands in for it.
  for face in '微软雅黑' 'Microsoft YaHei'; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d 'WenQuanYi Micro Hei' /f >>"$log" 2>&1
  done
  # A crash ends its process at once, with a failing exit code: the crash
  # debugger would wait, and the one that shows no dialog exits with 0.
  aedebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
  wine reg add "$aedebug" /v Debugger /d 'no-crash-debugger' /f >>"$log" 2>&1
  wine reg add "$aedebug" /v Auto /d 1 /f >>"$log" 2>&1
  wineserver -w
  touch "$WINEPREFIX/.settings-done"
fi

# A server left from another display cannot create windows: end it first.
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
wineserver -p 9>&- >>"$log" 2>&1
wine wineboot >>"$log" 2>&1 9>&- </dev/null
# The desktop process starts with the first program that makes a window and
# inherits its standard handles; whoever reads that program's output would
# wait for the desktop to end. rundll32 makes a window: let it start the
# desktop, with the log as its output.
wine rundll32.exe user32.dll,GetDesktopWindow >>"$log" 2>&1 9>&- </dev/null

"$@"
rc=$?
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
exit $rc
