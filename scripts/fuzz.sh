#!/usr/bin/env bash
# Builds the pure parsers natively with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/, and runs every fuzz target for
# SECONDS seconds (default 60), at most JOBS (default 3) at a time. Not part of
# the tests. Crashing inputs land in build-fuzz/artifacts/; the executions and
# coverage of each target in build-fuzz/summary.txt.
#
#   bash scripts/fuzz.sh 600             # every target, ten minutes each
#   bash scripts/fuzz.sh 120 regex text  # only these targets
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out="$root/build-fuzz"
seconds="${1:-60}"
shift || true
jobs="${JOBS:-3}"
export DEBIAN_FRONTEND=noninteractive

sudo_() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

packages=(clang libclang-rt-dev libpcre2-dev libpng-dev libjpeg-dev python3 imagemagick)
missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null) || status=""
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "fuzz: installing ${missing[*]}"
  if ! sudo_ apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null &&
     ! { sudo_ apt-get update -qq && sudo_ apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; }; then
    echo "fuzz: installing ${missing[*]} failed" >&2
    exit 1
  fi
fi

# The program's narrow texts are code page 936. Clang reads sources as UTF-8
# only, so a copy of each source has every non-ASCII character written as the
# octal escapes of its GBK bytes (octal, unlike \x, never runs into the next
# character).
src="$out/src"
rm -rf "$src"
mkdir -p "$src"
pure_sources=(
  platform/text.cpp platform/regex.cpp platform/byte_buffer.cpp platform/picture_codecs.cpp
  bridge/device_list_parser.cpp bridge/property_parsers.cpp bridge/package_parsers.cpp
  bridge/adb_output.cpp bridge/common_routines.cpp bridge/screenshot_repair.cpp
)
(cd "$root" && find platform bridge fuzz -name '*.h' -o -name '*.cpp') | while read -r f; do
  mkdir -p "$src/$(dirname "$f")"
  python3 - "$root/$f" "$src/$f" <<'EOF'
import sys
text = open(sys.argv[1], encoding="utf-8").read()
out = "".join(c if ord(c) < 128 else "".join("\\%03o" % b for b in c.encode("gbk")) for c in text)
open(sys.argv[2], "w", encoding="ascii").write(out)
EOF
done

flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -I"$src" -I/usr/include/x86_64-linux-gnu
       -DPCRE2_CODE_UNIT_WIDTH=8 -fsanitize=address,undefined -fno-sanitize-recover=all)
objs="$out/obj"
mkdir -p "$objs" "$out/bin"
objects=()
for f in "${pure_sources[@]}" fuzz/fuzz_support.cpp; do
  o="$objs/$(echo "$f" | tr / _).o"
  clang++ "${flags[@]}" -fsanitize=fuzzer-no-link -c "$src/$f" -o "$o"
  objects+=("$o")
done

all_targets=(device_list property package_list launcher_activity text regex screenshot_repair
             png_decode jpeg_decode bmp_decode)
if [ $# -gt 0 ]; then targets=("$@"); else targets=("${all_targets[@]}"); fi
for t in "${targets[@]}"; do
  clang++ "${flags[@]}" -fsanitize=fuzzer "$src/fuzz/${t}_fuzz.cpp" "${objects[@]}" \
    -lpcre2-8 -lpng -ljpeg -lz -o "$out/bin/${t}_fuzz"
done

# Seeds: the recorded adb output, and small pictures of each kind.
seed() { # target files...
  local dir="$out/corpus/$1"; shift
  mkdir -p "$dir"
  for f in "$@"; do cp "$f" "$dir/"; done
}
fixtures=("$root"/tests/fixtures/*.txt "$root"/tests/fixtures/tools/*.txt)
for t in device_list property package_list launcher_activity text regex; do seed "$t" "${fixtures[@]}"; done
pictures="$out/pictures"
mkdir -p "$pictures"
for p in "$root"/app/pictures/Image/*.png; do
  b=$(basename "$p" .png)
  convert "$p" -resize 16x16 "$pictures/$b.png"
  convert "$p" -resize 16x16 -quality 80 "$pictures/$b.jpg"
  convert "$p" -resize 16x16 -alpha off "BMP3:$pictures/$b-24.bmp"
  convert "$p" -resize 16x16 -alpha off -colors 16 -type Palette "BMP3:$pictures/$b-8.bmp"
  convert "$p" -resize 16x16 -alpha off -monochrome "BMP3:$pictures/$b-1.bmp"
done
seed png_decode "$pictures"/*.png
seed jpeg_decode "$pictures"/*.jpg
seed bmp_decode "$pictures"/*.bmp
seed screenshot_repair "$pictures"/*.png

rm -rf "$out/artifacts" "$out/logs"
mkdir -p "$out/artifacts" "$out/logs"
run() { # target
  local t=$1 max_len=65536
  case "$t" in *_decode) max_len=200000 ;; esac
  local rc=0
  "$out/bin/${t}_fuzz" "$out/corpus/$t" -max_total_time="$seconds" -max_len="$max_len" \
    -rss_limit_mb=2048 -timeout=25 -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/$t-" >"$out/logs/$t.log" 2>&1 || rc=$?
  echo "fuzz: $t exited with $rc"
}
running=0
for t in "${targets[@]}"; do
  run "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

# (Written to the file first: a status set inside a pipeline would be lost
# with the pipeline's subshell, and a finding reported as clean.)
status=0
{
  printf '%-20s %12s %8s %8s  %s\n' target executions cov ft result
  for t in "${targets[@]}"; do
    log="$out/logs/$t.log"
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | awk '{print $2}' || true)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | awk '{print $2}' || true)
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | awk '{print $2}' || true)
    if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: ' "$log"; then
      result="FINDING (see $log)"
      status=1
    else
      result="clean"
    fi
    printf '%-20s %12s %8s %8s  %s\n' "$t" "${runs:-?}" "${cov:-?}" "${ft:-?}" "$result"
  done
} >"$out/summary.txt"
cat "$out/summary.txt"
exit "$status"
