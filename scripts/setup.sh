#!/usr/bin/env bash
# Installs everything the build needs on a Debian 12 host, idempotently:
# the Debian packages and the static libraries libpng, libjpeg-turbo, PCRE2
# and GoogleTest cross-built for each architecture into .deps/prefix-ARCH.
# Both builds are always prepared (the 32-bit program is the product); the
# 32-bit Wine only where the host runs 32-bit code, the 64-bit one always.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/arch.sh"
deps="$root/.deps"
export DEBIAN_FRONTEND=noninteractive

sudo_() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

packages=(cmake ninja-build dpkg-dev nasm googletest g++-mingw-w64-i686-posix
          g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 xvfb xauth
          fonts-wqy-microhei x11-apps imagemagick locales)
[ "$host_32bit" = yes ] && packages+=(wine32:i386)

need_apt=0
[ "$host_32bit" = no ] || dpkg --print-foreign-architectures | grep -qx i386 || need_apt=1
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need_apt=1
done
srcs_file=/etc/apt/sources.list.d/bookworm-src.sources
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  need_apt=1
fi
stamp_src="$deps/src/.fetched"

if [ "$need_apt" = 1 ]; then
  echo "setup: installing Debian packages"
  [ "$host_32bit" = no ] || sudo_ dpkg --add-architecture i386
  if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      | sudo_ tee "$srcs_file" >/dev/null
  fi
  sudo_ apt-get update -qq
  sudo_ apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
fi

# Wine names files on the host in the charset of the Unix locale: without a
# real zh_CN.UTF-8 locale a path holding Chinese characters cannot be made or opened.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8'; then
  echo "setup: generating the zh_CN.UTF-8 locale"
  sudo_ localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi

mkdir -p "$deps/src"
if [ ! -f "$stamp_src" ]; then
  echo "setup: fetching library sources"
  fetch() { (cd "$deps/src" && apt-get source -qq -o APT::Sandbox::User=root libpng1.6 libjpeg-turbo pcre2 >/dev/null 2>&1); }
  # Package lists older than the deb-src entry know no sources: refresh once.
  fetch || { sudo_ apt-get update -qq && fetch; }
  touch "$stamp_src"
fi

build_lib() { # arch name srcdir cmake-args...
  local arch=$1 name=$2 src=$3; shift 3
  local prefix="$deps/prefix-$arch"
  [ -f "$prefix/.built-$name" ] && return 0
  echo "setup: cross-building $name for $arch"
  local b="$deps/build/$arch/$name"
  rm -rf "$b"; mkdir -p "$deps/build/$arch" "$prefix"
  cmake -S "$src" -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$arch.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DDEPS_PREFIX="$prefix" "$@" >"$b.log" 2>&1 || { cat "$b.log"; exit 1; }
  cmake --build "$b" >>"$b.log" 2>&1 || { tail -50 "$b.log"; exit 1; }
  cmake --install "$b" >>"$b.log" 2>&1 || { tail -50 "$b.log"; exit 1; }
  touch "$prefix/.built-$name"
}
one_dir() { find "$deps/src" -maxdepth 1 -type d -name "$1" | head -1; }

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
