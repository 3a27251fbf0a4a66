# Installs the build into a scratch prefix and checks the bundle there:
#   cmake -DBUILD_DIR=... -DPREFIX=... -DRESOURCES_DIR=... -P checkinstall.cmake
# RESOURCES_DIR is the built bundle's Resources folder; each of its files
# must be in the installed bundle.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
set(bundle "${PREFIX}/lib/vst3/FenrowCompressor.vst3")
set(module "${bundle}/Contents/x86_64-linux/FenrowCompressor.so")
if(NOT EXISTS "${module}")
  message(FATAL_ERROR "no module at ${module}")
endif()
if(NOT IS_DIRECTORY "${bundle}/Contents/Resources")
  message(FATAL_ERROR "no Resources folder in ${bundle}")
endif()
file(GLOB_RECURSE resources LIST_DIRECTORIES false RELATIVE "${RESOURCES_DIR}" "${RESOURCES_DIR}/*")
if(NOT resources)
  message(FATAL_ERROR "nothing in ${RESOURCES_DIR}")
endif()
foreach(name IN LISTS resources)
  if(NOT EXISTS "${bundle}/Contents/Resources/${name}")
    message(FATAL_ERROR "${name} missing from the installed bundle")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
