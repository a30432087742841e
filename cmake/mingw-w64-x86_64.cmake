# 64-bit Windows with Debian's MinGW-w64. The posix thread model's compilers, for std::thread and
# std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TSUMIKI_MINGW_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TSUMIKI_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TSUMIKI_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${TSUMIKI_MINGW_HOST}-windres)

# Libraries and headers come from MinGW's own folder and the dependency prefix (added by
# cmake/windows.cmake), never from the host's /usr.
set(CMAKE_FIND_ROOT_PATH /usr/${TSUMIKI_MINGW_HOST})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread linked in: no MinGW runtime DLL for the user to find.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)

# pkg-config looks only at MinGW's own .pc files.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${TSUMIKI_MINGW_HOST}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
