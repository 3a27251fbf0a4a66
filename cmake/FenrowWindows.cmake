# The Windows cross build (preset "windows", toolchain mingw-w64-x86_64.cmake):
# programs run under Wine as CMake's cross-compiling emulator, in a prefix
# of the build tree's own, and GoogleTest is built from Debian's sources.

set(FENROW_WINE_PREFIX "${PROJECT_BINARY_DIR}/wine-prefix")
set(FENROW_WINE_RUN "${PROJECT_SOURCE_DIR}/cmake/wine-run.sh")
# Wine's Direct2D draws through OpenGL: every program runs on the shared
# Xvfb's display (off-screen drawing included).
include(XvfbFixture)
set(CMAKE_CROSSCOMPILING_EMULATOR
  "${FENROW_WINE_RUN};${FENROW_WINE_PREFIX};--display-file;${FENROW_XVFB_DISPLAY_FILE}")

# GoogleTest for the cross compiler: Debian ships its sources only for the
# native one.
set(FENROW_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory("${FENROW_GOOGLETEST_SOURCE}" "${PROJECT_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)

# One Wine server for the whole test run: started first, on the display,
# ended last, before the display.
add_test(NAME Wine.Start COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --start)
add_test(NAME Wine.Stop COMMAND "${FENROW_WINE_RUN}" "${FENROW_WINE_PREFIX}" --stop)
set_tests_properties(Wine.Start PROPERTIES
  FIXTURES_SETUP wine FIXTURES_REQUIRED xvfb LABELS windows)
set_tests_properties(Wine.Stop PROPERTIES
  FIXTURES_CLEANUP wine FIXTURES_REQUIRED xvfb LABELS windows)

# fenrow_windows_path(OUT PATH [LITERAL]): PATH of the build machine as a
# Windows program under Wine sees it (drive Z: is the root); with LITERAL
# as the text of a C string literal (backslashes doubled).
function(fenrow_windows_path out path)
  string(REPLACE "/" "\\" windows "Z:${path}")
  if(ARGV2 STREQUAL "LITERAL")
    string(REPLACE "\\" "\\\\" windows "${windows}")
  endif()
  set(${out} "${windows}" PARENT_SCOPE)
endfunction()

# The native (Linux) build beside this one, by default the "default"
# preset's: its artwork generator makes the bundle's resources, its
# plug-in renders what the Windows DLL's output must equal bit for bit,
# and its panel test draws the picture the Windows one must look like.
set(FENROW_NATIVE_BUILD_DIR "${PROJECT_SOURCE_DIR}/build" CACHE PATH
  "The native build the Windows build takes resources and reference renders from")
set(FENROW_NATIVE_BUNDLE_DIR "${FENROW_NATIVE_BUILD_DIR}/VST3/FenrowCompressor.vst3")
set(FENROW_NATIVE_RAWRENDER "${FENROW_NATIVE_BUILD_DIR}/tools/host/fenrow-rawrender")
if(NOT EXISTS "${FENROW_NATIVE_BUILD_DIR}/CMakeCache.txt")
  message(STATUS "Configuring the native build in ${FENROW_NATIVE_BUILD_DIR}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${PROJECT_SOURCE_DIR}" -B "${FENROW_NATIVE_BUILD_DIR}"
      -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
      -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
    RESULT_VARIABLE native_result)
  if(NOT native_result EQUAL 0)
    message(FATAL_ERROR "the native build in ${FENROW_NATIVE_BUILD_DIR} cannot be configured")
  endif()
endif()
# Only what the Windows build takes from it; nothing when it is up to date.
add_custom_target(fenrow_native ALL
  COMMAND ${CMAKE_COMMAND} --build "${FENROW_NATIVE_BUILD_DIR}"
    --target FenrowCompressor fenrow-rawrender fenrow_panel_view_tests
  COMMENT "Building the native bundle, fenrow-rawrender and the panel's picture"
  USES_TERMINAL)
