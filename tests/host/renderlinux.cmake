# Makes the demo's signal (scripts/demo's sox command, as raw 32-bit floats)
# and renders the fixed cases and that signal through the native module:
#   cmake -DSOX=... -DRAWRENDER=... -DBUNDLE=... -DFOLDER=... -P renderlinux.cmake
# FOLDER/linux gets the renders; FOLDER/windows is emptied for the Windows
# program's.
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}/linux" "${FOLDER}/windows")
execute_process(
  COMMAND "${SOX}" -n -r 48000 -c 2 -t f32 "${FOLDER}/demo-input.f32"
    synth 8 sine 110 sine 165 tremolo 1.5 90 gain -3
  RESULT_VARIABLE sox_result)
if(NOT sox_result EQUAL 0)
  message(FATAL_ERROR "sox could not make the demo signal")
endif()
execute_process(
  COMMAND "${RAWRENDER}" "${BUNDLE}" "${FOLDER}/linux" --demo "${FOLDER}/demo-input.f32"
  RESULT_VARIABLE render_result)
if(NOT render_result EQUAL 0)
  message(FATAL_ERROR "fenrow-rawrender failed on the Linux bundle")
endif()
