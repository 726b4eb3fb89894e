# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads, so std::thread and
# friends work). Programs are linked statically so they run under Wine without any DLL of the
# toolchain, and CTest runs them through Wine.
#
# scripts/build-windows builds the dependencies of its cache with this file too, passing the
# folder each is built in as ORVANE_DEPENDENCY_BUILD_DIR. Nothing built there runs, so it gets
# no Wine and none of the project's link options; that folder is cut from every source path the
# compiler writes into the objects, so no program built on them names a folder of this machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORVANE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORVANE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVANE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVANE_MINGW_TRIPLE}-windres)

# The Windows builds of Qt, libcurl, OpenSSL and the JSON headers that scripts/build-windows
# keeps in its cache, searched like the toolchain's own folder.
set(ORVANE_WINDOWS_PREFIXES "" CACHE STRING "Prefixes of the Windows builds of the dependencies")
set(ORVANE_DEPENDENCY_BUILD_DIR "" CACHE PATH "Build folder of a dependency built with this file")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORVANE_WINDOWS_PREFIXES ORVANE_DEPENDENCY_BUILD_DIR)
set(CMAKE_FIND_ROOT_PATH /usr/${ORVANE_MINGW_TRIPLE} ${ORVANE_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(ORVANE_DEPENDENCY_BUILD_DIR)
    set(CMAKE_C_FLAGS_INIT "-ffile-prefix-map=${ORVANE_DEPENDENCY_BUILD_DIR}/=")
    set(CMAKE_CXX_FLAGS_INIT "-ffile-prefix-map=${ORVANE_DEPENDENCY_BUILD_DIR}/=")
else()
    set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
    # libcurl needs zlib: mingw-w64's static one, as for everything else.
    set(ZLIB_USE_STATIC_LIBS ON)

    find_program(ORVANE_WINE NAMES wine wine64 REQUIRED)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ORVANE_WINE})
endif()
