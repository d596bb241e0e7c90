#!/usr/bin/env bash
# Installs everything the build needs on a Debian 12 host, idempotently:
# the Debian packages and the static libraries libpng, libjpeg-turbo, PCRE2
# and GoogleTest cross-built for each architecture into .deps/prefix-ARCH.
# Both builds and both Wines are always prepared (the 32-bit program is the
# product), and qemu's i386 emulator where the host runs no 32-bit code.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/arch.sh"
source "$root/scripts/interrupt.sh"
deps="$root/.deps"
export DEBIAN_FRONTEND=noninteractive

# One set-up at a time: commands started together would install and build
# into the same places.
mkdir -p "$deps"
exec 7>"$deps/.setup.lock"
if ! flock -n 7; then
  echo "setup: waiting for the other set-up to end" >&2
  flock 7
fi

sudo_() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# Debian ships Wine's preloaders apart and only suggests them. Without one,
# Wine cannot hold its fixed addresses before the Unix side maps anything,
# and now and then a process dies at its start without a word ("failed to
# map the shared user data: c0000018", shown only with WINEDEBUG on): a test
# program that ends at once, or a start that CreateProcess gives up on.
packages=(cmake ninja-build dpkg-dev nasm googletest g++-mingw-w64-i686-posix
          g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 wine32:i386
          wine64-preloader wine32-preloader:i386
          xvfb xauth fonts-wqy-microhei x11-apps imagemagick locales procps)

# Where the host runs no 32-bit code, the 32-bit suite runs under qemu's
# user-mode emulator; bookworm's qemu is too old for 32-bit Wine (see
# scripts/emulate-i386.sh), the one of the release's backports is not. Only the
# emulator itself is installed: nothing registers it for the host.
qemu_ok() {
  local v
  v=$(dpkg-query -W -f='${Version}' qemu-user 2>/dev/null) || return 1
  dpkg --compare-versions "$v" ge 1:8
}

. /etc/os-release
codename=${VERSION_CODENAME:-}
if [ -z "$codename" ]; then
  echo "setup: /etc/os-release names no release (VERSION_CODENAME)" >&2
  exit 1
fi

source "$root/scripts/apt-sources.sh"

# The release as the host's apt names it (bookworm or stable), at the
# address and with the key of the host's first entry for it: the sources
# added go with the packages installed.
entry=$(release_entry "$codename") || exit 1
if [ -z "$entry" ]; then
  # (A fresh machine may not have fetched any Release file yet.)
  sudo_ apt-get update -qq || { echo "setup: apt-get update failed" >&2; exit 1; }
  entry=$(release_entry "$codename") || exit 1
fi
if [ -z "$entry" ]; then
  echo "setup: apt has no 'deb' entry for $codename (by that name or as stable) to take the archive's address from" >&2
  exit 1
fi
read -r release_suite release_uri release_entry <<<"$entry"

add_source() { # type suite
  local type=$1 suite=$2 key file
  key=$(signed_by_of "$release_entry") || key=""
  file=/etc/apt/sources.list.d/kestrelpad-$suite-$type.sources
  echo "setup: adding '$type $release_uri $suite main' to $file"
  if ! { printf 'Types: %s\nURIs: %s\nSuites: %s\nComponents: main\n' "$type" "$release_uri" "$suite"
         [ -z "$key" ] || printf 'Signed-By: %s\n' "$key"; } | sudo_ tee "$file" >/dev/null; then
    echo "setup: cannot write $file" >&2
    exit 1
  fi
}

need_apt=0
foreign=$(dpkg --print-foreign-architectures) || foreign=""
grep -qx i386 <<<"$foreign" || need_apt=1
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null) || status=""
  [ "$status" = "install ok installed" ] || need_apt=1
done
[ "$i686_emulated" = no ] || qemu_ok || need_apt=1
has_source deb-src "$release_suite" || need_apt=1
# Set while these scripts install: an installation that was interrupted is
# finished before the next one.
unfinished="$deps/.apt-unfinished"
[ ! -f "$unfinished" ] || need_apt=1

if [ "$need_apt" = 1 ]; then
  echo "setup: installing Debian packages"
  touch "$unfinished"
  sudo_ dpkg --add-architecture i386
  has_source deb-src "$release_suite" || add_source deb-src "$release_suite"
  if [ "$i686_emulated" = yes ] && ! has_source deb "$release_suite-backports"; then
    add_source deb "$release_suite-backports"
  fi
  if ! sudo_ apt-get update -qq; then
    echo "setup: apt-get update failed" >&2
    exit 1
  fi
  if [ -f "$unfinished" ] && ! sudo_ dpkg --configure -a; then
    echo "setup: finishing the interrupted installation (dpkg --configure -a) failed" >&2
    exit 1
  fi
  if ! sudo_ apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null; then
    echo "setup: installing the Debian packages failed: ${packages[*]}" >&2
    exit 1
  fi
  if [ "$i686_emulated" = yes ] && ! qemu_ok &&
     ! sudo_ apt-get install -y -qq --no-install-recommends "qemu-user/$release_suite-backports" >/dev/null; then
    echo "setup: installing qemu-user from $release_suite-backports failed" >&2
    exit 1
  fi
  rm -f "$unfinished"
fi

# Wine names files on the host in the charset of the Unix locale: without a
# real zh_CN.UTF-8 locale a path holding Chinese characters cannot be made or opened.
locales=$(locale -a 2>/dev/null) || locales=""
if ! grep -qix 'zh_CN\.utf-\?8' <<<"$locales"; then
  echo "setup: generating the zh_CN.UTF-8 locale"
  if ! sudo_ localedef -i zh_CN -f UTF-8 zh_CN.UTF-8; then
    echo "setup: generating the zh_CN.UTF-8 locale failed" >&2
    exit 1
  fi
fi

# The sources are fetched into a folder of this run's own and put in place
# whole: an interrupted fetch leaves nothing that a later run would take.
if [ ! -f "$deps/src/.fetched" ]; then
  echo "setup: fetching library sources"
  fetching="$deps/src.fetching.$$"
  on_exit "rm -rf '$fetching'"
  fetch() {
    rm -rf "$fetching" && mkdir -p "$fetching" &&
      (cd "$fetching" && apt-get source -o APT::Sandbox::User=root libpng1.6 libjpeg-turbo pcre2) >"$deps/fetch.log" 2>&1
  }
  # Package lists older than the deb-src entry know no sources: refresh once.
  if ! fetch && ! { sudo_ apt-get update -qq && fetch; }; then
    tail -20 "$deps/fetch.log" >&2
    echo "setup: fetching the sources of libpng1.6, libjpeg-turbo and pcre2 failed (above, and in $deps/fetch.log)" >&2
    exit 1
  fi
  touch "$fetching/.fetched"
  rm -rf "$deps/src"
  mv "$fetching" "$deps/src"
fi

lib_failed() { # log what
  tail -50 "$1" >&2
  echo "setup: $2 failed (above, and in $1)" >&2
  exit 1
}
build_lib() { # arch name srcdir cmake-args...
  local arch=$1 name=$2 src=$3; shift 3
  local prefix="$deps/prefix-$arch"
  if [ -f "$prefix/.built-$name" ]; then return 0; fi
  if [ -z "$src" ]; then
    echo "setup: the sources of $name are missing from $deps/src (remove $deps/src to fetch them again)" >&2
    exit 1
  fi
  echo "setup: cross-building $name for $arch"
  local b="$deps/build/$arch/$name"
  rm -rf "$b"; mkdir -p "$deps/build/$arch" "$prefix"
  cmake -S "$src" -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$arch.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DDEPS_PREFIX="$prefix" "$@" >"$b.log" 2>&1 || lib_failed "$b.log" "configuring $name for $arch"
  run_waited cmake --build "$b" >>"$b.log" 2>&1 || lib_failed "$b.log" "building $name for $arch"
  cmake --install "$b" >>"$b.log" 2>&1 || lib_failed "$b.log" "installing $name for $arch"
  touch "$prefix/.built-$name"
}
one_dir() { find "$deps/src" -maxdepth 1 -type d -name "$1" -print -quit; }

for arch in i686 x86_64; do
  build_lib $arch libpng "$(one_dir 'libpng1.6-*')" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY=/usr/$arch-w64-mingw32/lib/libz.a \
    -DZLIB_INCLUDE_DIR=/usr/$arch-w64-mingw32/include
  build_lib $arch libjpeg "$(one_dir 'libjpeg-turbo-*')" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
  build_lib $arch pcre2 "$(one_dir 'pcre2-*')" -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON \
    -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF -DPCRE2_BUILD_PCRE2_8=ON
  build_lib $arch googletest /usr/src/googletest -Dgtest_disable_pthreads=ON -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
done
echo "setup: dependencies ready in .deps/prefix-i686 and .deps/prefix-x86_64"
