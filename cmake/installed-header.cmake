# Script mode: writes the kwendel.h that is installed. It states the calling convention
# the DLL was built with, so that a host cannot pick the other one, and its version
# macros must agree with the project's version.
# Usage: cmake -DIN=kwendel.h -DOUT=... -DSTDCALL=ON|OFF -DVERSION=2.4.0 -P installed-header.cmake
file(READ ${IN} header)
string(REPLACE "." ";" parts ${VERSION})
foreach(part MAJOR MINOR PATCH)
  list(POP_FRONT parts want)
  if(NOT header MATCHES "#define KWENDEL_VERSION_${part} ([0-9]+)\n" OR NOT CMAKE_MATCH_1 EQUAL want)
    message(FATAL_ERROR "${IN}: KWENDEL_VERSION_${part} differs from the project's ${VERSION}")
  endif()
endforeach()
set(mark "/* KWENDEL_DLL_CONVENTION */")
string(FIND "${header}" "${mark}" at)
if(at LESS 0)
  message(FATAL_ERROR "${IN} lacks the line ${mark}")
endif()
if(STDCALL)
  set(convention "#define KWENDEL_DLL_STDCALL 1 /* this Kwendel.dll: stdcall */")
else()
  set(convention "#define KWENDEL_DLL_STDCALL 0 /* this Kwendel.dll: cdecl */")
endif()
string(REPLACE "${mark}" "${convention}" header "${header}")
file(WRITE ${OUT} "${header}")
