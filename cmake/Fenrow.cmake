# Shared build helpers.

# Adds every direct child folder of DIR that has a CMakeLists.txt, so each
# area of the tree owns its own build description.
function(fenrow_add_subdirectories dir)
  if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
    add_subdirectory("${dir}")
    return()
  endif()
  file(GLOB children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()

# Warnings for the project's own code (the SDK is included as a system
# header, so its own warnings stay out).
add_library(fenrow_warnings INTERFACE)
target_compile_options(fenrow_warnings INTERFACE -Wall -Wextra)

if(WIN32 AND CMAKE_CROSSCOMPILING)
  include(FenrowWindows)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# fenrow_label_programs(TARGET LABEL...)
# Every test label has a target, tests-<label>, that builds the programs its
# tests run: a workflow that runs one label's tests builds only that target
# (CMakePresets.json).
function(fenrow_label_programs target)
  foreach(label IN LISTS ARGN)
    if(NOT TARGET tests-${label})
      add_custom_target(tests-${label})
    endif()
    add_dependencies(tests-${label} ${target})
  endforeach()
endfunction()

# fenrow_add_gtest(NAME SOURCES ... [LIBS ...] [LABELS ...] [FIXTURES ...])
# A GoogleTest program registered with CTest as one test per test case;
# FIXTURES names the fixtures its tests require (besides Wine's, which
# every test of the cross build requires); they go there, not through
# PROPERTIES, where the cross build would lose them.
function(fenrow_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;FIXTURES;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} fenrow_warnings GTest::gtest GTest::gtest_main)
  set(labels unit ${ARG_LABELS})
  set(fixtures ${ARG_FIXTURES})
  if(CMAKE_CROSSCOMPILING)
    # Listed under the emulator when the tests run, not at build time, and
    # run inside the one Wine server the fixture keeps.
    list(PREPEND fixtures wine)
    gtest_discover_tests(${name}
      DISCOVERY_TIMEOUT 120
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ${ARG_PROPERTIES})
  else()
    gtest_discover_tests(${name}
      DISCOVERY_TIMEOUT 60
      PROPERTIES ${ARG_PROPERTIES})
  endif()
  # The labels and fixtures are set by a script of their own that runs
  # after discovery: passed through PROPERTIES, a list arrives cut down to
  # its first element. A program a workflow did not build leaves CTest's
  # placeholder test (NAME_NOT_BUILT), which carries the labels too: it
  # fails in a workflow that runs them instead of dropping out of it unseen.
  set(properties "LABELS \"${labels}\"")
  if(fixtures)
    string(APPEND properties " FIXTURES_REQUIRED \"${fixtures}\"")
  endif()
  set(label_script "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
  file(WRITE "${label_script}"
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES ${properties})\n"
    "else()\n"
    "  set_tests_properties(${name}_NOT_BUILT PROPERTIES ${properties})\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${label_script}")
  fenrow_label_programs(${name} ${labels})
endfunction()

# fenrow_add_fuzzer(NAME SOURCES ... [LIBS ...] CORPUS dir RUNS n)
# A libFuzzer target, registered as a test that runs deterministically: a
# fixed seed, the committed seed corpus and a fixed number of runs. New
# inputs go to a scratch folder in the build tree, never into the corpus.
function(fenrow_add_fuzzer name)
  if(NOT FENROW_BUILD_FUZZERS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "CORPUS;RUNS" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_RUNS)
    set(ARG_RUNS 20000)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} fenrow_warnings)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(scratch "${CMAKE_CURRENT_BINARY_DIR}/${name}-scratch")
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND}
      -DFUZZER=$<TARGET_FILE:${name}> -DSCRATCH=${scratch}
      -DCORPUS=${ARG_CORPUS} -DRUNS=${ARG_RUNS}
      -P "${PROJECT_SOURCE_DIR}/cmake/RunFuzzer.cmake")
  set_tests_properties(${name} PROPERTIES LABELS "fuzz" TIMEOUT 900)
  fenrow_label_programs(${name} fuzz)
endfunction()
