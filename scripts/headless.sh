#!/usr/bin/env bash
# Runs a command with an X server of its own: a private Xvfb on a display
# number the server picks itself among the free ones (so that commands
# started together cannot race for one), reachable only with a cookie kept in
# a temporary folder. The server ends and the folder goes when the command
# ends or the script is interrupted.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/interrupt.sh"

dir=$(mktemp -d "${TMPDIR:-/tmp}/kestrelpad-x.XXXXXX")
on_exit "rm -rf '$dir'"
cookie=$(mcookie)
# The server takes every cookie of its file, whatever display it names; the
# clients look one up by their display's number, added once it is known.
: >"$dir/auth"
xauth -q -f "$dir/auth" add :0 . "$cookie"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -auth "$dir/auth" 3>"$dir/display" \
  >"$dir/xvfb.log" 2>&1 </dev/null &
xvfb=$!
on_exit "kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null"
deadline=$((SECONDS + 60))
until grep -qs '^[0-9][0-9]*$' "$dir/display"; do
  if ! kill -0 "$xvfb" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
    echo "headless: Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
  fi
  sleep 0.1
done
display=:$(head -1 "$dir/display")
xauth -q -f "$dir/auth" add "$display" . "$cookie"
export DISPLAY=$display XAUTHORITY="$dir/auth"
run_waited "$@"
