# The Debian packages, one for each install component, as Debian splits a library:
#   lib -> libkwendel2      the shared library (its package name carries the SONAME)
#   dev -> libkwendel-dev   header, the libkwendel.so link, kwendel.pc, the CMake package
#   cli -> kwendel          the program, its manual page and bash completion
# Each package holds /usr/share/doc/<package>/copyright (from LICENSE) and
# changelog.gz (from CHANGELOG.md). Another package is one more kw_deb_package()
# call below, for the install component that holds its files.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_SOURCE kwendel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program's libkwendel.so.2 is found in the build tree (its package comes
# from the component's dependency).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR})
# A package's Depends names the packages of its component's dependencies, at
# this very version.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL "")
set(KW_DEB_DIR ${CMAKE_BINARY_DIR}/debian)
file(MAKE_DIRECTORY ${KW_DEB_DIR})

# ---- copyright: the machine-readable form, the licence text from LICENSE ---------------
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE kw_license_lines)
set(kw_license "")
set(kw_holder "")
foreach(line IN LISTS kw_license_lines)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(kw_holder "${CMAKE_MATCH_1}")
  elseif(NOT line MATCHES "^MIT License$" AND NOT (kw_license STREQUAL "" AND line STREQUAL ""))
    if(line STREQUAL "")
      string(APPEND kw_license " .\n")
    else()
      string(APPEND kw_license " ${line}\n")
    endif()
  endif()
endforeach()
if(kw_holder STREQUAL "")
  message(FATAL_ERROR "LICENSE has no \"Copyright (c) ...\" line")
endif()
file(WRITE ${KW_DEB_DIR}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: Kwendel\n\nFiles: *\nCopyright: ${kw_holder}\nLicense: Expat\n${kw_license}")

# ---- changelog: each release of CHANGELOG.md as a Debian changelog entry --------------
# "## 2.4.0 - 2026-12-25" starts a release; "- text" starts an item, and indented
# lines continue it. The newest release must be this version.
function(kw_rfc2822_date iso out)  # 2026-12-25 -> Fri, 25 Dec 2026 00:00:00 +0000
  string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" ok "${iso}")
  set(y ${CMAKE_MATCH_1})
  math(EXPR m "${CMAKE_MATCH_2}")
  math(EXPR d "${CMAKE_MATCH_3}")
  # Zeller's congruence, with January and February as months 13 and 14.
  set(zm ${m})
  set(zy ${y})
  if(m LESS 3)
    math(EXPR zm "${m} + 12")
    math(EXPR zy "${y} - 1")
  endif()
  math(EXPR h "(${d} + (13 * (${zm} + 1)) / 5 + ${zy} + ${zy} / 4 - ${zy} / 100 + ${zy} / 400) % 7")
  set(days Sat Sun Mon Tue Wed Thu Fri)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET days ${h} day)
  math(EXPR mi "${m} - 1")
  list(GET months ${mi} month)
  if(d LESS 10)
    set(d "0${d}")
  endif()
  set(${out} "${day}, ${d} ${month} ${y} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# One list item a line; a ";" of the text is kept apart from the list's own.
file(READ ${CMAKE_SOURCE_DIR}/CHANGELOG.md kw_text)
string(REPLACE ";" "@SEMICOLON@" kw_text "${kw_text}")
string(REPLACE "\n" ";" kw_changes "${kw_text}")
set(kw_changelog "")
set(kw_entry "")  # the release being read, without its closing line
set(kw_first_version "")
macro(kw_close_release)
  if(NOT kw_entry STREQUAL "")
    string(APPEND kw_changelog "${kw_entry}${kw_trailer}")
  endif()
endmacro()
foreach(line IN LISTS kw_changes)
  string(REPLACE "@SEMICOLON@" ";" line "${line}")
  if(line MATCHES "^## ([0-9.]+) - ([0-9-]+)$")
    kw_close_release()
    set(kw_version ${CMAKE_MATCH_1})
    if(kw_first_version STREQUAL "")
      set(kw_first_version ${kw_version})
    endif()
    kw_rfc2822_date(${CMAKE_MATCH_2} kw_date)
    set(kw_entry "kwendel (${kw_version}) unstable; urgency=medium\n\n")
    if(NOT kw_changelog STREQUAL "")
      string(PREPEND kw_entry "\n")
    endif()
    set(kw_trailer "\n -- ${KWENDEL_MAINTAINER}  ${kw_date}\n")
  elseif(NOT kw_entry STREQUAL "" AND line MATCHES "^- (.*)$")
    string(APPEND kw_entry "  * ${CMAKE_MATCH_1}\n")
  elseif(NOT kw_entry STREQUAL "" AND line MATCHES "^  +(.*)$")
    string(APPEND kw_entry "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
kw_close_release()
if(NOT kw_first_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "CHANGELOG.md: the newest release is \"${kw_first_version}\", the project "
                      "is ${PROJECT_VERSION}: add its entry \"## ${PROJECT_VERSION} - YYYY-MM-DD\"")
endif()
file(WRITE ${KW_DEB_DIR}/changelog "${kw_changelog}")
execute_process(COMMAND gzip -9n -c ${KW_DEB_DIR}/changelog OUTPUT_FILE ${KW_DEB_DIR}/changelog.gz
                COMMAND_ERROR_IS_FATAL ANY)

# ---- the library's control files ---------------------------------------------------------
# The symbols file lists every export in its version node, from the export table;
# the trigger runs ldconfig when the library is installed or removed.
set(kw_symbols "libkwendel.so.${PROJECT_VERSION_MAJOR} libkwendel${PROJECT_VERSION_MAJOR} #MINVER#\n")
string(APPEND kw_symbols "* Build-Depends-Package: libkwendel-dev\n")
foreach(name IN LISTS KW_EXPORT_LINES)
  string(APPEND kw_symbols " ${name}@${KW_VERSION_NODE} ${PROJECT_VERSION}\n")
endforeach()
string(APPEND kw_symbols " ${KW_VERSION_NODE}@${KW_VERSION_NODE} ${PROJECT_VERSION}\n")
file(WRITE ${KW_DEB_DIR}/symbols "${kw_symbols}")
file(WRITE ${KW_DEB_DIR}/triggers "activate-noawait ldconfig\n")

# ---- the packages --------------------------------------------------------------------------
# kw_deb_package(COMPONENT PACKAGE SECTION SUMMARY DESCRIPTION [DEPENDS component...])
# DESCRIPTION is the long description, lines split by \n.
function(kw_deb_package component package section summary description)
  cmake_parse_arguments(PARSE_ARGV 5 arg "" "" "DEPENDS")
  string(TOUPPER ${component} c)
  set(CPACK_DEBIAN_${c}_PACKAGE_NAME ${package} PARENT_SCOPE)
  set(CPACK_DEBIAN_${c}_PACKAGE_SECTION ${section} PARENT_SCOPE)
  set(CPACK_DEBIAN_${c}_DESCRIPTION "${summary}\n${description}" PARENT_SCOPE)
  set(CPACK_COMPONENT_${c}_DEPENDS ${arg_DEPENDS} PARENT_SCOPE)
  set(CPACK_COMPONENTS_ALL ${CPACK_COMPONENTS_ALL} ${component} PARENT_SCOPE)
  install(FILES ${KW_DEB_DIR}/copyright ${KW_DEB_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endfunction()

set(kw_about "Kwendel is a library of helper functions with a C interface: profile (INI)
files, calendar time and a UTC second count, hex text, CRC-16, checksums,
packed BCD, hex dumps and C array text, byte scramblers and a precise delay.")
kw_deb_package(lib libkwendel${PROJECT_VERSION_MAJOR} libs
  "Kwendel helper library: profile files, calendar time, conversions"
  "${kw_about}\n.\nThis package holds the shared library.")
kw_deb_package(dev libkwendel-dev libdevel
  "Kwendel helper library: development files"
  "${kw_about}\n.\nThis package holds the header, the link library, the pkg-config file\nand the CMake package (find_package(Kwendel)), and the README."
  DEPENDS lib)
if(TARGET kwendel_cli)
  kw_deb_package(cli kwendel utils
    "command-line access to the Kwendel helper library"
    "${kw_about}\n.\nThis package holds the kwendel program, which calls the library from a\nshell or a script, with its manual page and bash completion."
    DEPENDS lib)
endif()
if(KWENDEL_PYTHON)
  kw_deb_package(python python3-kwendel python
    "Kwendel helper library: Python 3 module"
    "${kw_about}\n.\nThis package holds the kwendel module for Python 3, a typed interface\nover the shared library."
    DEPENDS lib)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3:any")
endif()
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libkwendel-dev
        COMPONENT dev)

# The symbols and shlibs files tell dpkg-shlibdeps what a host needs; the
# trigger runs ldconfig (deb-post-build.cmake drops CPack's scripts that would).
set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_EXTRA ${KW_DEB_DIR}/symbols ${KW_DEB_DIR}/triggers)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb-post-build.cmake)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The shipped binaries are stripped; their debug information goes to
# <package>-dbgsym (.ddeb).
set(CPACK_DEBIAN_LIB_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_CLI_DEBUGINFO_PACKAGE ON)

# A cross build (cmake/linux-*.cmake) packages for its target. dpkg-shlibdeps
# would look the target's C library up in the build machine's package database,
# where it is a cross package (libc6-arm64-cross): the library and the program
# name libc6 themselves instead, at the newest GLIBC_ version their symbols ask
# for, which cpack-options.cmake.in reads from the built files.
set(KW_CROSS_PACKAGES OFF)
if(CMAKE_CROSSCOMPILING AND KW_CROSS_DEB_ARCH)
  set(KW_CROSS_PACKAGES ON)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${KW_CROSS_DEB_ARCH})
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
endif()

set(KW_CONFIGURED_PREFIX ${CMAKE_INSTALL_PREFIX})
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack-options.cmake.in
               ${CMAKE_BINARY_DIR}/CPackOptions.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackOptions.cmake)
