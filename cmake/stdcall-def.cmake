# Script mode: writes the .def file of the stdcall DLL's import libraries, each
# name of the export table with its argument bytes (KW_CRC16_Get8@8). The bytes
# are the compiler's: the DLL's symbol table holds every export's decorated name.
# Usage: cmake -DNM=... -DDLL=Kwendel.dll -DTABLE=kwendel.exports -DOUT=x.def -P stdcall-def.cmake
execute_process(COMMAND ${NM} ${DLL} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${DLL}")
endif()
file(STRINGS ${TABLE} names REGEX "^[A-Za-z_]")
get_filename_component(dll_name ${DLL} NAME)
set(def "LIBRARY ${dll_name}\nEXPORTS\n")
foreach(name IN LISTS names)
  if(NOT symbols MATCHES "[\r\n][0-9a-fA-F]+ T _${name}@([0-9]+)[\r\n]")
    message(FATAL_ERROR "${DLL} has no stdcall symbol _${name}@N: is it built with KWENDEL_STDCALL?")
  endif()
  string(APPEND def "  ${name}@${CMAKE_MATCH_1}\n")
endforeach()
file(WRITE ${OUT} "${def}")
