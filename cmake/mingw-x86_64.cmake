# The same sources as a 64-bit program, for hosts that run no 32-bit code.
set(KESTRELPAD_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
