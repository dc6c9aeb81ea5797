# Cross build for 64-bit Windows with Debian's MinGW-w64 (package g++-mingw-w64-x86-64-posix).
# ZENTROVA_WINDOWS_PREFIX names the Windows toolchain that scripts/windows-toolchain builds (Qt,
# QCoro, libzip, GoogleTest); packages are looked up there and in MinGW's own root only.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZENTROVA_WINDOWS_PREFIX)
if(ZENTROVA_WINDOWS_PREFIX)
    list(PREPEND CMAKE_FIND_ROOT_PATH ${ZENTROVA_WINDOWS_PREFIX})
    # pkg-config (libzip) answers from the toolchain alone, never with the build machine's libraries.
    set(ENV{PKG_CONFIG_LIBDIR} "${ZENTROVA_WINDOWS_PREFIX}/lib/pkgconfig")
    set(ENV{PKG_CONFIG_PATH} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
