# Sourced: the Wine settings shared by the run and test scripts.
# The prefix is private to the build folder; code page 936 comes from the locale.
export WINEPREFIX="${WINEPREFIX:-$build/wineprefix}"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
export LC_ALL=zh_CN.UTF-8
