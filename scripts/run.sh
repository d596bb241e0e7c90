#!/usr/bin/env bash
# Builds the program and starts it under Wine.
#
# adb: a real adb.exe in adbTool/ (with its AdbWinApi.dll files) is copied
# beside the program and used as it is; without one, the scripted fake adb
# stands in with a demonstration device (tools/fake_adb/demo/).
#
# Display: with DISPLAY set the program opens normally. Without one (a server,
# a container) it runs under its own Xvfb; once the main window is up a
# screenshot of it is saved in the build folder and the program is ended.
#
# The 32-bit program runs where the host runs 32-bit code, else the 64-bit
# build of the same sources; KESTRELPAD_ARCH=i686 or x86_64 forces one.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/arch.sh"
arch=$run_arch
build=$(build_dir_of "$arch")
bin="$build/bin"
shot="$build/kestrelpad-screenshot.png"
caption='Kestrelpad开发助手'

# The part that runs inside the private Xvfb and Wine session.
if [ "${1:-}" = "--headless-inside" ]; then
  cd "$bin"
  wine kestrelpad.exe >"$build/kestrelpad-run.log" 2>&1 &
  program=$!
  id=""
  for _ in $(seq 1 120); do
    id=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$caption\"" | awk '{print $1}' | head -1 || true)
    [ -n "$id" ] && break
    kill -0 "$program" 2>/dev/null || break
    sleep 0.5
  done
  if [ -z "$id" ]; then
    echo "run: the main window did not appear; see $build/kestrelpad-run.log" >&2
    kill "$program" 2>/dev/null || true
    exit 1
  fi
  sleep 5  # let the demo device be listed, shown and painted
  import -window "$id" "$shot"
  echo "run: the main window is up; screenshot saved to $shot"
  kill "$program" 2>/dev/null || true
  exit 0
fi

if [ "$arch" = i686 ]; then
  echo "run: the 32-bit program"
elif [ -n "${KESTRELPAD_ARCH:-}" ]; then
  echo "run: the 64-bit build (KESTRELPAD_ARCH)"
else
  echo "run: this host runs no 32-bit code: running the 64-bit build of the program"
fi
bash "$root/scripts/build.sh" "$arch" >/dev/null
source "$root/scripts/wine-env.sh"

# adbTool beside the program: the real one when there is one, else the fake.
rm -rf "$bin/adbTool"
if [ -f "$root/adbTool/adb.exe" ]; then
  cp -r "$root/adbTool" "$bin/adbTool"
  unset FAKE_ADB_SCRIPT
  echo "run: using the adb in adbTool/"
else
  mkdir -p "$bin/adbTool/demo"
  cp "$bin/fake/adb.exe" "$bin/adbTool/adb.exe"
  cp "$root/tools/fake_adb/demo/script.txt" "$root"/tools/fake_adb/demo/screen*.png "$bin/adbTool/demo/"
  # The fake reads its script from this folder (a Windows path; Z: is the root).
  export FAKE_ADB_SCRIPT="Z:${bin//\//\\}\\adbTool\\demo"
  echo "run: no adb.exe in adbTool/ - using the scripted fake adb with one demonstration device"
  echo "     (put a real adb.exe with its AdbWinApi.dll files into adbTool/ to drive real devices)"
fi

if [ -n "${DISPLAY:-}" ]; then
  cd "$bin"
  exec bash "$root/scripts/wine-session.sh" wine kestrelpad.exe
fi

echo "run: no DISPLAY - running under a private Xvfb"
exec xvfb-run -a -s "-screen 0 1280x1024x24" \
  bash "$root/scripts/wine-session.sh" bash "$root/scripts/run.sh" --headless-inside
