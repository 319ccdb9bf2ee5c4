# Import libraries of Kwendel.dll, one for each kind of linker, from the export table:
#   libKwendel.dll.a  MinGW (GNU ld)
#   Kwendel.lib       MSVC-style linkers (link.exe, lld-link): the short import format of
#                     llvm-dlltool, which also passes lld-link's default /safeseh on x86
# Neither holds a path of the build machine. For the stdcall DLL both carry the decorated
# names a stdcall host references (_KW_CRC16_Get8@8), each resolving to the undecorated
# export (KW_CRC16_Get8).
if(KWENDEL_STDCALL AND NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
  message(FATAL_ERROR "KWENDEL_STDCALL applies to the 32-bit DLL only: x64 has one calling convention")
endif()
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(KW_DLL_MACHINE i386:x86-64)
else()
  set(KW_DLL_MACHINE i386)
endif()
find_program(KW_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)

if(KWENDEL_STDCALL)
  set(KW_IMPORT_DEF ${CMAKE_BINARY_DIR}/Kwendel-stdcall.def)
  set(KW_KILL_AT -k)
  # The names with their argument bytes, then the MinGW import library in GNU dlltool's
  # format in place of the linker's own (whose names lack the bytes). dlltool names its
  # members (-t) and symbols after the output as given: a bare file name keeps the
  # build folder out of both.
  add_custom_command(TARGET kwendel POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DDLL=$<TARGET_FILE:kwendel>
            -DTABLE=${CMAKE_SOURCE_DIR}/exports/kwendel.exports -DOUT=${KW_IMPORT_DEF}
            -P ${CMAKE_CURRENT_LIST_DIR}/stdcall-def.cmake
    COMMAND ${CMAKE_DLLTOOL} -k -d ${KW_IMPORT_DEF} -D $<TARGET_FILE_NAME:kwendel>
            -l $<TARGET_LINKER_FILE_NAME:kwendel> -t Kwendel_dll
    WORKING_DIRECTORY $<TARGET_LINKER_FILE_DIR:kwendel>
    COMMENT "Decorated stdcall import library for MinGW")
  # Hosts in this tree (the kwendel program) call with the DLL's convention.
  target_compile_definitions(kwendel INTERFACE $<BUILD_INTERFACE:KWENDEL_STDCALL>)
else()
  set(KW_IMPORT_DEF ${CMAKE_BINARY_DIR}/Kwendel.def)
  set(KW_KILL_AT)
endif()
add_custom_command(TARGET kwendel POST_BUILD
  COMMAND ${KW_LLVM_DLLTOOL} -m ${KW_DLL_MACHINE} ${KW_KILL_AT} -d ${KW_IMPORT_DEF}
          -D $<TARGET_FILE_NAME:kwendel> -l ${CMAKE_BINARY_DIR}/Kwendel.lib
  COMMENT "Kwendel.lib for MSVC-style linkers")
install(FILES ${CMAKE_BINARY_DIR}/Kwendel.lib ${CMAKE_BINARY_DIR}/Kwendel.def
        DESTINATION ${CMAKE_INSTALL_LIBDIR})
