# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 compilers (posix threads variant, which
# std::thread and std::mutex need). VX_WIN_PREFIX is where scripts/build-windows installed the Windows
# builds of Qt, SQLite, libcrypto and GoogleTest.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VX_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VX_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VX_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VX_MINGW}-windres)
set(CMAKE_AR ${VX_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${VX_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")
set(CMAKE_STRIP ${VX_MINGW}-strip CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${VX_MINGW}-objdump CACHE FILEPATH "")

# Passed on to try_compile projects, which read the toolchain file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VX_WIN_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${VX_MINGW})
if(VX_WIN_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH ${VX_WIN_PREFIX})
    list(PREPEND CMAKE_PREFIX_PATH ${VX_WIN_PREFIX})
endif()
# Programs run during the build are the host's; libraries and headers are Windows' only. Packages may
# be found on the host too: Qt's host tools (moc, rcc, uic) come from there.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
