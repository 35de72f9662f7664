# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64):
#   cmake -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DPLUM_WINDOWS_SDL_PREFIX=DIR
# where DIR holds SDL 1.2 built for Windows (tools/build_windows.sh builds it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw x86_64-w64-mingw32)

# The compilers come in two thread models: win32 needs nothing beside the
# program; GoogleTest builds only with posix.
set(PLUM_MINGW_THREADS win32 CACHE STRING "MinGW-w64's thread model: win32 or posix")
set(PLUM_WINDOWS_SDL_PREFIX "" CACHE PATH "Where SDL 1.2 for Windows is installed")
# The checks CMake compiles on its own read this file again, and need the same choices.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PLUM_MINGW_THREADS PLUM_WINDOWS_SDL_PREFIX)
set(CMAKE_C_COMPILER ${mingw}-gcc-${PLUM_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${mingw}-g++-${PLUM_MINGW_THREADS})
set(CMAKE_RC_COMPILER ${mingw}-windres)

# Programs are this machine's; libraries, headers and packages only Windows's.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw} ${PLUM_WINDOWS_SDL_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config knows only the Windows SDL, never this machine's own packages.
set(ENV{PKG_CONFIG_LIBDIR} "${PLUM_WINDOWS_SDL_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# GCC's and the C++ library's runtimes linked in: without them the program
# wants libgcc_s_seh-1.dll and libstdc++-6.dll, and Windows (and Wine) refuse
# to start it, saying nothing on the console.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
# Where a program cross-built here runs on this machine.
find_program(PLUM_WINE_PROGRAM wine)
if(PLUM_WINE_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PLUM_WINE_PROGRAM})
endif()
