# Checks the Windows module's export and import tables:
#   cmake -DMODULE=... -DOBJDUMP=x86_64-w64-mingw32-objdump -P checkdll.cmake
# Exports: exactly GetPluginFactory, InitDll and ExitDll. Imports: only
# system DLLs (the C and C++ runtimes and winpthread are linked in).
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${OBJDUMP}" -p "${MODULE}"
  OUTPUT_VARIABLE dump RESULT_VARIABLE objdump_result)
if(NOT objdump_result EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${MODULE}")
endif()

# The export name table lists "[ n] Name" lines (brackets would upset
# CMake's lists: they go first).
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n((\t\\[[ 0-9]+\\] [^\n]+\n)*)"
  table "${dump}")
string(REGEX REPLACE "\t\\[[ 0-9]+\\] ([^\n]+)\n" "\\1;" exported "${CMAKE_MATCH_1}")
list(REMOVE_ITEM exported "")
list(SORT exported)
set(expected ExitDll GetPluginFactory InitDll)
if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "exported names are [${exported}], expected [${expected}]")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
if(NOT imports)
  message(FATAL_ERROR "no import table in ${MODULE}")
endif()
# The system's drawing, text, imaging, XML, COM and window DLLs, the C
# runtime (msvcrt, or the universal one's api sets) and what these need.
set(allowed
  kernel32 user32 gdi32 ole32 d2d1 dwrite windowscodecs xmllite msvcrt)
foreach(entry IN LISTS imports)
  string(REGEX REPLACE "DLL Name: " "" library "${entry}")
  string(TOLOWER "${library}" library)
  string(REGEX REPLACE "\\.dll$" "" base "${library}")
  if(NOT base IN_LIST allowed AND NOT base MATCHES "^api-ms-win-crt-")
    message(FATAL_ERROR "the module imports ${library}, which it may not")
  endif()
  message(STATUS "imports ${library}")
endforeach()
message(STATUS "exports: ${exported}")
