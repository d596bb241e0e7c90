# Cross-compiles for Windows with MinGW-w64 (posix threads) and runs test
# programs under Wine. KESTRELPAD_ARCH picks the target: i686 (the product,
# the default) or x86_64 (the same sources for hosts that run no 32-bit code).
# The two toolchain files beside this one only set it.
if(NOT KESTRELPAD_ARCH)
  set(KESTRELPAD_ARCH i686)
endif()
set(triple ${KESTRELPAD_ARCH}-w64-mingw32)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${KESTRELPAD_ARCH})
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)

if(NOT DEPS_PREFIX)
  get_filename_component(DEPS_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../.deps/prefix-${KESTRELPAD_ARCH}" ABSOLUTE)
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${DEPS_PREFIX})
set(CMAKE_PREFIX_PATH ${DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# SSE arithmetic on both: x87 rounding changes truncated results.
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0601 -DWINVER=0x0601 -msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0601 -DWINVER=0x0601 -msse2 -mfpmath=sse")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Debian's /usr/bin/wine takes the 32-bit loader whenever wine32 is installed,
# so the 64-bit programs are started by the 64-bit loader itself.
if(KESTRELPAD_ARCH STREQUAL "x86_64")
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR wine)
endif()
