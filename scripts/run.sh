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
# build of the same sources; KESTRELPAD_ARCH=i686 or x86_64 forces one (i686
# on a host without 32-bit code runs emulated, like the tests).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/arch.sh"
source "$root/scripts/interrupt.sh"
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
  bound=$((120 * kestrelpad_wait_scale))
  id=""
  deadline=$((SECONDS + bound))
  while [ $SECONDS -lt $deadline ]; do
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
  # The screenshot waits until the live picture is shown. The demonstration
  # device's screens all hold tiles of one red that nothing else on the
  # window has; a real device's picture cannot be known, and its shot is
  # taken a few seconds in.
  shown=no
  if [ -n "${FAKE_ADB_SCRIPT:-}" ]; then
    deadline=$((SECONDS + bound))
    while [ $SECONDS -lt $deadline ] && kill -0 "$program" 2>/dev/null; do
      if import -window "$id" "$shot.tmp.png" 2>/dev/null &&
         [ "$(convert "$shot.tmp.png" -fill black +opaque '#D24B4B' -fill white -opaque '#D24B4B' \
                -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0)" -ge 100 ]; then
        shown=yes
        break
      fi
      sleep 1
    done
  else
    sleep 5
  fi
  rm -f "$shot.tmp.png"
  import -window "$id" "$shot"
  if [ "$shown" = yes ]; then
    echo "run: the main window is up with the live picture shown; screenshot saved to $shot"
  elif [ -n "${FAKE_ADB_SCRIPT:-}" ]; then
    # The demonstration device always has a picture: not seeing it is a failure.
    echo "run: the main window is up, but the live picture was not shown within $bound s; screenshot saved to $shot" >&2
    kill "$program" 2>/dev/null || true
    exit 1
  else
    echo "run: the main window is up (with a real adb the live picture is not checked); screenshot saved to $shot"
  fi
  kill "$program" 2>/dev/null || true
  exit 0
fi

# The 32-bit program runs under qemu's emulator where the host runs no 32-bit
# code (scripts/emulate-i386.sh): slower, and so are the bounds above.
wrap=()
if [ "$arch" = i686 ] && [ "$i686_emulated" = yes ]; then
  wrap=(bash "$root/scripts/emulate-i386.sh")
  KESTRELPAD_WAIT_SCALE=$(emulated_wait_scale "$i686_emulated_wait_scale")
  export KESTRELPAD_WAIT_SCALE
  echo "run: the 32-bit program, under qemu's i386 emulator in a private namespace"
elif [ "$arch" = i686 ]; then
  echo "run: the 32-bit program"
elif [ -n "${KESTRELPAD_ARCH:-}" ]; then
  echo "run: the 64-bit build (KESTRELPAD_ARCH)"
else
  echo "run: this host runs no 32-bit code: running the 64-bit build of the program"
fi
# Nothing of the build is touched before the command holds it.
lock_build "$build"
if ! run_waited bash "$root/scripts/build.sh" "$arch" >"$build/build.log" 2>&1; then
  tail -40 "$build/build.log" >&2
  echo "run: the build failed (above, and in $build/build.log)" >&2
  exit 1
fi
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
  run_waited "${wrap[@]}" bash "$root/scripts/wine-session.sh" wine kestrelpad.exe
  exit 0
fi

echo "run: no DISPLAY - running under a private Xvfb"
run_waited "${wrap[@]}" bash "$root/scripts/headless.sh" \
  bash "$root/scripts/wine-session.sh" bash "$root/scripts/run.sh" --headless-inside
