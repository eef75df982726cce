# Cross-building for Windows with Debian's mingw-w64 (i686, POSIX threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Floating point on SSE2, as the platform's own compilers have done for 32-bit code for years and
# every processor that runs a supported Windows can: float arithmetic rounds to single precision
# at every step, as on every other build, rather than carrying the x87 unit's 64-bit mantissa.
# 32-bit Windows promises only 4-byte stack alignment to a function it calls (thread entries,
# window procedures, the camera library's callbacks), while SSE spills want 16: -mstackrealign
# makes every function assume 4 and realign where it keeps an aligned slot, so code called from
# foreign code is safe too. (mingw-w64's GCC turns it on with SSE by default; it is named here
# so that the build does not rest on that.)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")

# The C++ runtime, libgcc and winpthread are linked in, so the programs and the DLL import
# only system DLLs and run on a clean Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
