# Sourced with $arch and $build set, by a command that holds the build
# (lock_build): the Wine settings shared by the run, test and bench scripts.
# Each build has its own prefix, whatever WINEPREFIX the shell holds (a Wine
# user's own prefix is never used, changed or deleted): build/ARCH/wineprefix,
# or ARCH inside the folder that KESTRELPAD_WINEPREFIX names. Code page 936
# comes from the locale.
if [ -n "${KESTRELPAD_WINEPREFIX:-}" ]; then
  export WINEPREFIX="$KESTRELPAD_WINEPREFIX/$arch" KESTRELPAD_PREFIX_IS_OURS=no
else
  export WINEPREFIX="$build/wineprefix" KESTRELPAD_PREFIX_IS_OURS=yes
fi
export KESTRELPAD_SESSION_LOG="$build/wine-session.log"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
export LC_ALL=zh_CN.UTF-8
# The 64-bit server serves 32-bit programs too, natively or emulated.
export WINESERVER=/usr/lib/wine/wineserver64
# What keeps the session's desktop up (scripts/wine-session.sh).
export KESTRELPAD_DESKTOP_HOLDER="$build/bin/desktop_holder.exe"
if [ "$arch" = x86_64 ]; then
  # /usr/bin/wine takes the 32-bit loader whenever wine32 is installed, even
  # where it cannot run: `wine` here is the 64-bit loader itself.
  export WINEARCH=win64
  export WINELOADER=/usr/lib/wine/wine64
  # (A link named wine would not do: the loader picks what to exec by its
  # name.) Written aside under a name of this command's own and renamed: the
  # one in place may be running.
  mkdir -p "$build/wine-bin"
  printf '#!/bin/sh\nexec %s "$@"\n' "$WINELOADER" >"$build/wine-bin/wine.$$"
  chmod +x "$build/wine-bin/wine.$$"
  mv -f "$build/wine-bin/wine.$$" "$build/wine-bin/wine"
  export PATH="$build/wine-bin:$PATH"
else
  export WINEARCH=win32
  export WINELOADER=/usr/lib/wine/wine
fi
