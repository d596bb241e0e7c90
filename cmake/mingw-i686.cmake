# The 32-bit program, as shipped.
set(KESTRELPAD_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
