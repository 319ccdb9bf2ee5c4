# What an installed Kwendel holds and how it is packaged: the header as built, kwendel.pc,
# debug information apart from the shipped binaries, one zip for each Windows
# architecture (and one of debug files), and a Debian package on Linux.

# ---- header as installed: the convention the DLL was built with, checked version -------
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/include/kwendel.h
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/src/shared/kwendel.h
          -DOUT=${CMAKE_BINARY_DIR}/include/kwendel.h -DSTDCALL=$<BOOL:${KWENDEL_STDCALL}>
          -DVERSION=${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}
          -P ${CMAKE_CURRENT_LIST_DIR}/installed-header.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/src/shared/kwendel.h ${CMAKE_CURRENT_LIST_DIR}/installed-header.cmake
  VERBATIM)
add_custom_target(kwendel_installed_header ALL DEPENDS ${CMAKE_BINARY_DIR}/include/kwendel.h)
install(FILES ${CMAKE_BINARY_DIR}/include/kwendel.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT ${KW_COMPONENT_DEV})

# ---- kwendel.pc ----------------------------------------------------------------------
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(KW_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(KW_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
if(WIN32)
  # A zip is unpacked anywhere: the prefix is found from the .pc file's own folder.
  file(RELATIVE_PATH KW_PC_UP /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  string(REGEX REPLACE "/$" "" KW_PC_UP "${KW_PC_UP}")
  set(KW_PC_PREFIX "\${pcfiledir}/${KW_PC_UP}")
  set(KW_PC_LIBRARY Kwendel)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/kwendel.pc.in ${CMAKE_BINARY_DIR}/kwendel.pc @ONLY)
else()
  # The prefix the files go to, known at install time (--prefix, or /usr in the .deb).
  set(KW_PC_PREFIX "@KW_PC_PREFIX@")
  set(KW_PC_LIBRARY kwendel)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/kwendel.pc.in ${CMAKE_BINARY_DIR}/kwendel.pc.install @ONLY)
  install(CODE "set(KW_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    configure_file(\"${CMAKE_BINARY_DIR}/kwendel.pc.install\" \"${CMAKE_BINARY_DIR}/kwendel.pc\" @ONLY)"
    COMPONENT ${KW_COMPONENT_DEV})
endif()
install(FILES ${CMAKE_BINARY_DIR}/kwendel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT ${KW_COMPONENT_DEV})

# ---- debug information ---------------------------------------------------------------
# The shipped binaries carry debug information that names no folder of this machine; the
# packages strip it and keep it apart.
# The library's objects take these through kwendel_options (the static library
# shares them); the program takes them itself.
set(KW_SHIPPED_BINARIES kwendel)
set(KW_DEBUG_FLAGS -g -ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
target_compile_options(kwendel_options INTERFACE ${KW_DEBUG_FLAGS})
if(TARGET kwendel_cli)
  list(APPEND KW_SHIPPED_BINARIES kwendel_cli)
  target_compile_options(kwendel_cli PRIVATE ${KW_DEBUG_FLAGS})
endif()
if(WIN32)
  # <binary>.debug beside each binary, in a zip of their own; the stripped binary in the
  # main zip names its .debug file (.gnu_debuglink) for the debugger.
  set(KW_DEBUG_FILES)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/debug)
  foreach(target IN LISTS KW_SHIPPED_BINARIES)
    set(debug_file ${CMAKE_BINARY_DIR}/debug/$<TARGET_FILE_NAME:${target}>.debug)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debug/${target}.stamp
      COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${debug_file}
      COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/debug/${target}.stamp
      DEPENDS ${target} VERBATIM)
    list(APPEND KW_DEBUG_FILES ${CMAKE_BINARY_DIR}/debug/${target}.stamp)
    install(FILES ${debug_file} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT debug)
    install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --add-gnu-debuglink=${debug_file}
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\"
      WORKING_DIRECTORY \"${CMAKE_BINARY_DIR}/debug\" COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
  add_custom_target(kwendel_debug_files ALL DEPENDS ${KW_DEBUG_FILES})
endif()

# ---- packages --------------------------------------------------------------------------
set(CPACK_PACKAGE_NAME Kwendel)
set(CPACK_PACKAGE_VENDOR Kwendel)
set(KWENDEL_MAINTAINER "Kwendel developers <developers@kwendel.org>"
    CACHE STRING "Maintainer of the Debian packages, as \"Name <address>\"")
set(CPACK_PACKAGE_CONTACT "${KWENDEL_MAINTAINER}")
set(CPACK_VERBATIM_VARIABLES ON)
if(WIN32)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
      "Helper library: profile files, calendar time, conversions, dumps")
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  elseif(KWENDEL_STDCALL)
    set(CPACK_SYSTEM_NAME win32-stdcall)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(KW_ZIP_NAME Kwendel-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
  set(CPACK_ARCHIVE_UNSPECIFIED_FILE_NAME ${KW_ZIP_NAME})
  set(CPACK_ARCHIVE_DEBUG_FILE_NAME ${KW_ZIP_NAME}-dbg)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/debian.cmake)
endif()
include(CPack)
