# Sourced: which build this host runs, and where each build lives.
#
# The product is the 32-bit program. Some hosts run no 32-bit code at all (a
# kernel with its 32-bit emulation switched off), and there the same sources
# are built and tested as a 64-bit program instead. KESTRELPAD_ARCH=i686 or
# x86_64 forces one.

# Whether this host executes 32-bit x86 code: run a tiny static 32-bit ELF
# (exit(0) through int 0x80) rather than trusting the kernel's version or config.
host_runs_32bit() {
  local probe rc
  probe=$(mktemp)
  printf '\177ELF\001\001\001\000\000\000\000\000\000\000\000\000\002\000\003\000\001\000\000\000T\200\004\0104\000\000\000\000\000\000\000\000\000\000\0004\000 \000\001\000\000\000\000\000\000\000\001\000\000\000\000\000\000\000\000\200\004\010\000\200\004\010`\000\000\000`\000\000\000\005\000\000\000\000\020\000\000\270\001\000\000\000\273\000\000\000\000\315\200' >"$probe"
  chmod +x "$probe"
  "$probe" 2>/dev/null; rc=$?
  rm -f "$probe"
  return $rc
}

# The build folder of an architecture.
build_dir_of() { echo "${BUILD_DIR:-$root/build}/$1"; }

if [ -z "${host_32bit:-}" ]; then
  if host_runs_32bit; then host_32bit=yes; else host_32bit=no; fi
fi
case "${KESTRELPAD_ARCH:-}" in
  i686|x86_64) run_arch=$KESTRELPAD_ARCH ;;
  "") if [ "$host_32bit" = yes ]; then run_arch=i686; else run_arch=x86_64; fi ;;
  *) echo "KESTRELPAD_ARCH must be i686 or x86_64, not '$KESTRELPAD_ARCH'" >&2; exit 2 ;;
esac
