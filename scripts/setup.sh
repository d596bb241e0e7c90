#!/usr/bin/env bash
# Installs everything the build needs on a Debian 12 host, idempotently:
# the Debian packages and the static libraries libpng, libjpeg-turbo, PCRE2
# and GoogleTest cross-built for each architecture into .deps/prefix-ARCH.
# Both builds and both Wines are always prepared (the 32-bit program is the
# product), and qemu's i386 emulator where the host runs no 32-bit code.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/arch.sh"
deps="$root/.deps"
export DEBIAN_FRONTEND=noninteractive

sudo_() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

packages=(cmake ninja-build dpkg-dev nasm googletest g++-mingw-w64-i686-posix
          g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 wine32:i386
          xvfb xauth fonts-wqy-microhei x11-apps imagemagick locales)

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
codename=${VERSION_CODENAME:?setup: /etc/os-release names no release}

# The package sources this host's apt already uses, as "type address suite
# entry" lines (the entry is file:number, a stanza of a .sources file or a
# line of a .list file).
host_sources() {
  apt-get indextargets --no-release-info --format '$(TARGET_OF) $(REPO_URI) $(RELEASE) $(SOURCESENTRY)' | sort -u
}
has_source() { host_sources | awk -v t="$1" -v r="$2" '$1 == t && $3 == r { found = 1 } END { exit !found }'; }
# The key that an entry names (Signed-By), if any.
signed_by_of() { # file:number
  local file=${1%:*} n=${1##*:}
  case "$file" in
    *.sources) awk -v n="$n" 'BEGIN { s = 1 } /^[ \t]*#/ { next } /^[ \t]*$/ { if (seen) { s++; seen = 0 } next }
                 { seen = 1 } s == n && tolower($1) == "signed-by:" && NF == 2 { print $2; exit }' "$file" ;;
    *) sed -n "${n}p" "$file" | sed -n 's/.*\[[^]]*signed-by=\([^] ]*\).*/\1/p' ;;
  esac
}
# Adds an entry of the given type and suite at the address of the host's own
# entry for the release: a host behind a mirror or a proxy reaches it as it
# reaches the rest.
add_source() { # type suite
  local type=$1 suite=$2 line uri entry key file
  line=$(host_sources | awk -v r="$codename" '$1 == "deb" && $3 == r { print; exit }')
  if [ -z "$line" ]; then
    echo "setup: apt has no 'deb' entry for $codename to take the archive's address from" >&2
    exit 1
  fi
  uri=$(echo "$line" | awk '{ print $2 }')
  entry=$(echo "$line" | awk '{ print $4 }')
  key=$(signed_by_of "$entry" || true)
  file=/etc/apt/sources.list.d/kestrelpad-$suite-$type.sources
  echo "setup: adding '$type $uri $suite main' to $file"
  { printf 'Types: %s\nURIs: %s\nSuites: %s\nComponents: main\n' "$type" "$uri" "$suite"
    [ -z "$key" ] || printf 'Signed-By: %s\n' "$key"; } | sudo_ tee "$file" >/dev/null
}

need_apt=0
dpkg --print-foreign-architectures | grep -qx i386 || need_apt=1
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need_apt=1
done
[ "$i686_emulated" = no ] || qemu_ok || need_apt=1
has_source deb-src "$codename" || need_apt=1
stamp_src="$deps/src/.fetched"

if [ "$need_apt" = 1 ]; then
  echo "setup: installing Debian packages"
  sudo_ dpkg --add-architecture i386
  has_source deb-src "$codename" || add_source deb-src "$codename"
  if [ "$i686_emulated" = yes ] && ! has_source deb "$codename-backports"; then
    add_source deb "$codename-backports"
  fi
  sudo_ apt-get update -qq
  sudo_ apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
  if [ "$i686_emulated" = yes ] && ! qemu_ok; then
    sudo_ apt-get install -y -qq --no-install-recommends "qemu-user/$codename-backports" >/dev/null
  fi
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
