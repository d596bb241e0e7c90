# Sourced with $arch and $build set: the Wine settings shared by the run,
# test and bench scripts. The prefix is private to the build folder; code
# page 936 comes from the locale.
export WINEPREFIX="${WINEPREFIX:-$build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
export LC_ALL=zh_CN.UTF-8
if [ "$arch" = x86_64 ]; then
  # /usr/bin/wine takes the 32-bit loader whenever wine32 is installed, even
  # where it cannot run: `wine` here is the 64-bit loader itself.
  export WINEARCH=win64
  export WINELOADER=/usr/lib/wine/wine64
  # (A link named wine would not do: the loader picks what to exec by its name.)
  mkdir -p "$build/wine-bin"
  # Written aside and renamed: the one in place may be running.
  printf '#!/bin/sh\nexec %s "$@"\n' "$WINELOADER" >"$build/wine-bin/wine.new"
  chmod +x "$build/wine-bin/wine.new"
  mv -f "$build/wine-bin/wine.new" "$build/wine-bin/wine"
  export PATH="$build/wine-bin:$PATH"
else
  export WINEARCH=win32
fi
