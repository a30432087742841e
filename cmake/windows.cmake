# The Windows build (preset windows, toolchain cmake/mingw-w64-x86_64.cmake): its libraries are
# cross-built into a prefix under the build folder at configure time (once; a stamp makes later
# configures cost nothing), and its tests run under Wine.
set(TSUMIKI_WINDOWS_DEPS ${CMAKE_BINARY_DIR}/deps CACHE PATH
    "Where scripts/build-windows-deps keeps the cross-built libraries")
cmake_host_system_information(RESULT host_cores QUERY NUMBER_OF_LOGICAL_CORES)
message(STATUS "Windows libraries: ${TSUMIKI_WINDOWS_DEPS}/prefix")
execute_process(
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/build-windows-deps ${TSUMIKI_WINDOWS_DEPS} ${host_cores}
  RESULT_VARIABLE deps_result)
if(NOT deps_result EQUAL 0)
  message(FATAL_ERROR "scripts/build-windows-deps failed (${deps_result}): see the lines above")
endif()
set(TSUMIKI_WINDOWS_PREFIX ${TSUMIKI_WINDOWS_DEPS}/prefix)
list(APPEND CMAKE_FIND_ROOT_PATH ${TSUMIKI_WINDOWS_PREFIX})
set(wxWidgets_CONFIG_EXECUTABLE ${TSUMIKI_WINDOWS_PREFIX}/bin/wx-config CACHE FILEPATH "")
# Boost and Loki are the host's headers, linked into the prefix one folder each.
set(BOOST_INCLUDEDIR ${TSUMIKI_WINDOWS_PREFIX}/include)
set(Boost_NO_SYSTEM_PATHS ON)

# Windows programs of the build run under wine64, each in a Wine prefix of its own
# (tests/support/wine_run.sh); the shared base prefix is made once under the build folder. A run
# whose Wine did not come up (status 75) is tried again, as the desktop tests are.
set(TSUMIKI_WINE_DIR ${CMAKE_BINARY_DIR}/wine)
set(CMAKE_CROSSCOMPILING_EMULATOR bash ${CMAKE_SOURCE_DIR}/tests/support/retry_desktop.sh bash
    ${CMAKE_SOURCE_DIR}/tests/support/wine_run.sh ${TSUMIKI_WINE_DIR})

# Win32 calls take wide-character strings; windows.h without its rarely used parts and min/max.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

# tsumiki_tool_command(VAR TARGET): the command line that runs TARGET, a program of the build, for
# a test script: the program itself on Linux, a launcher through Wine here. Not through
# retry_desktop.sh, which runs its command in the background, away from standard input;
# wine_run.sh boots the base prefix up to three times itself.
function(tsumiki_tool_command var target)
  set(launcher ${CMAKE_BINARY_DIR}/wine-bin/${target})
  get_property(made GLOBAL PROPERTY tsumiki_launcher_${target})
  if(made)
    set(${var} ${launcher} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY tsumiki_launcher_${target} ON)
  file(GENERATE OUTPUT ${launcher}
       CONTENT "#!/bin/sh\nexec bash '${CMAKE_SOURCE_DIR}/tests/support/wine_run.sh' '${TSUMIKI_WINE_DIR}' '$<TARGET_FILE:${target}>' \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
  set(${var} ${launcher} PARENT_SCOPE)
endfunction()
