# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix thread model: std::thread and
# std::mutex need it). The libraries come from the prefix scripts/windows-deps.sh builds; pass it as
# -DCARTELIX_WIN_PREFIX=<dir> or in the environment variable of that name.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw}-windres)

# try_compile re-reads this file in a fresh scope: the environment carries the prefix there.
if(NOT CARTELIX_WIN_PREFIX AND DEFINED ENV{CARTELIX_WIN_PREFIX})
    set(CARTELIX_WIN_PREFIX "$ENV{CARTELIX_WIN_PREFIX}")
endif()
if(CARTELIX_WIN_PREFIX)
    set(ENV{CARTELIX_WIN_PREFIX} "${CARTELIX_WIN_PREFIX}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CARTELIX_WIN_PREFIX)

set(CMAKE_FIND_ROOT_PATH ${CARTELIX_WIN_PREFIX} /usr/${_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The host's pkg-config would otherwise hand out Linux libraries.
if(CARTELIX_WIN_PREFIX)
    set(ENV{PKG_CONFIG_LIBDIR} "${CARTELIX_WIN_PREFIX}/lib/pkgconfig:/usr/${_mingw}/lib/pkgconfig")
else()
    set(ENV{PKG_CONFIG_LIBDIR} "/usr/${_mingw}/lib/pkgconfig")
endif()
set(ENV{PKG_CONFIG_PATH} "")

