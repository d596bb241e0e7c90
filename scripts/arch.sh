# Sourced: whether this host runs 32-bit code, which build the run command
# starts, and where each build lives.
#
# The product is the 32-bit program. Some hosts run no 32-bit code at all (a
# kernel with its 32-bit emulation switched off); there its suite runs under
# qemu's user-mode emulator (scripts/emulate-i386.sh) and the run command
# starts the 64-bit build of the same sources unless KESTRELPAD_ARCH=i686.

# Whether this host executes 32-bit x86 code: run a tiny static 32-bit ELF
# (exit(0) through int 0x80) rather than trusting the kernel's version or
# config. It lies in the project's own cache, not in a temporary folder that
# may be mounted noexec. Sets host_32bit to yes or no; any other outcome
# than "ran" or "the kernel refused the format" stops with what failed.
probe_32bit() {
  local dir="$root/.deps" probe out rc
  mkdir -p "$dir" || { echo "arch: cannot make $dir for the 32-bit probe" >&2; exit 1; }
  probe="$dir/probe-i386"
  if ! printf '\177ELF\001\001\001\000\000\000\000\000\000\000\000\000\002\000\003\000\001\000\000\000T\200\004\0104\000\000\000\000\000\000\000\000\000\000\0004\000 \000\001\000\000\000\000\000\000\000\001\000\000\000\000\000\000\000\000\200\004\010\000\200\004\010`\000\000\000`\000\000\000\005\000\000\000\000\020\000\000\270\001\000\000\000\273\000\000\000\000\315\200' >"$probe.new" ||
     ! chmod +x "$probe.new" || ! mv -f "$probe.new" "$probe"; then
    echo "arch: cannot write the 32-bit probe $probe" >&2
    exit 1
  fi
  # bash reports an exec that failed with ENOEXEC as "cannot execute binary
  # file"; a noexec mount, a missing file and the like read otherwise.
  out=$(LC_ALL=C LANG=C bash -c '"$1"' probe "$probe" 2>&1); rc=$?
  if [ $rc = 0 ]; then
    host_32bit=yes
  elif [ $rc = 126 ] && [[ $out == *"cannot execute binary file"* ]]; then
    host_32bit=no
  else
    echo "arch: the 32-bit probe $probe could not run (exit status $rc): ${out:-no message}" >&2
    echo "arch: so it cannot tell whether this host runs 32-bit code" >&2
    exit 1
  fi
}

# The build folder of an architecture.
build_dir_of() { echo "${BUILD_DIR:-$root/build}/$1"; }

# Probed once per command: the scripts it calls inherit the answer.
case "${host_32bit:-}" in
  yes|no) ;;
  *) probe_32bit ;;
esac
export host_32bit
# Whether the 32-bit programs run under the emulator: where the host cannot
# run them, or when KESTRELPAD_EMULATE_I386=1 asks for that way on any host.
if [ "$host_32bit" = no ] || [ "${KESTRELPAD_EMULATE_I386:-}" = 1 ]; then i686_emulated=yes; else i686_emulated=no; fi
# The emulated run is several times slower: every bound for an awaited event
# (the tests' own, ctest's, the run command's) grows by this factor.
i686_emulated_wait_scale=4
case "${KESTRELPAD_ARCH:-}" in
  i686|x86_64) run_arch=$KESTRELPAD_ARCH ;;
  "") if [ "$host_32bit" = yes ]; then run_arch=i686; else run_arch=x86_64; fi ;;
  *) echo "KESTRELPAD_ARCH must be i686 or x86_64, not '$KESTRELPAD_ARCH'" >&2; exit 2 ;;
esac
