# Checks the built module's dynamic symbol table and library dependencies:
#   cmake -DMODULE=... -DNM=... -DREADELF=... -P checkmodule.cmake
# Exports: exactly the factory and both entry-point pairs. NEEDED: only the
# C and C++ runtimes and the libraries the GUI may draw with.
execute_process(COMMAND "${NM}" -D --defined-only "${MODULE}"
  OUTPUT_VARIABLE symbols RESULT_VARIABLE nm_result)
if(NOT nm_result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${MODULE}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(exported)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] +" "" name "${line}")
  list(APPEND exported "${name}")
endforeach()
list(SORT exported)
set(expected ExitDll GetPluginFactory InitDll ModuleEntry ModuleExit)
if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "exported symbols are [${exported}], expected [${expected}]")
endif()

execute_process(COMMAND "${READELF}" -d "${MODULE}"
  OUTPUT_VARIABLE dynamic RESULT_VARIABLE readelf_result)
if(NOT readelf_result EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${MODULE}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${dynamic}")
set(allowed
  "^lib(c|m|dl|pthread|rt|stdc\\+\\+|gcc_s)\\.so"
  "^ld-linux-x86-64\\.so"
  "^lib(cairo|xcb[-a-z0-9]*|X11|X11-xcb|expat|png16|z|xkbcommon|xkbcommon-x11|fontconfig|freetype)\\.so")
foreach(entry IN LISTS needed)
  string(REGEX REPLACE "Shared library: \\[([^]]+)\\]" "\\1" library "${entry}")
  set(ok FALSE)
  foreach(pattern IN LISTS allowed)
    if(library MATCHES "${pattern}")
      set(ok TRUE)
    endif()
  endforeach()
  if(NOT ok)
    message(FATAL_ERROR "the module needs ${library}, which it may not")
  endif()
  message(STATUS "NEEDED ${library}")
endforeach()
message(STATUS "exports: ${exported}")
