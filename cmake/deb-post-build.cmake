# Run by cpack once the Debian packages are made (CPACK_POST_BUILD_SCRIPTS); it
# mends two things CPack 3.25 does its own way:
# - libkwendel<N>: CPack adds a postinst and a postrm that call ldconfig for a
#   library in /usr/lib. The package's ldconfig trigger does that, so they go.
# - <package>-dbgsym: CPack lists the debug files in md5sums by their staging
#   path and gives the package no doc folder. The md5sums are written again, the
#   debug files lose their execute bits, and /usr/share/doc/<package>-dbgsym
#   links to the doc folder of the package it depends on, as debhelper does.
foreach(file IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name ${file} NAME)
  if(NOT name MATCHES "^libkwendel[0-9]+_.*\\.deb$" AND NOT name MATCHES "-dbgsym_.*\\.ddeb$")
    continue()
  endif()
  set(dir ${CPACK_TOPLEVEL_DIRECTORY}/mended/${name})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY}/mended)
  execute_process(COMMAND dpkg-deb -R ${file} ${dir} COMMAND_ERROR_IS_FATAL ANY)
  if(name MATCHES "^(.*)-dbgsym_")
    set(main ${CMAKE_MATCH_1})
    file(GLOB_RECURSE debug_files ${dir}/usr/*)
    file(CHMOD ${debug_files} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(MAKE_DIRECTORY ${dir}/usr/share/doc)
    file(CREATE_LINK ${main} ${dir}/usr/share/doc/${main}-dbgsym SYMBOLIC)
    execute_process(COMMAND sh -c "find usr -type f | LC_ALL=C sort | xargs md5sum > DEBIAN/md5sums"
                    WORKING_DIRECTORY ${dir} COMMAND_ERROR_IS_FATAL ANY)
  else()
    file(REMOVE ${dir}/DEBIAN/postinst ${dir}/DEBIAN/postrm)
  endif()
  execute_process(COMMAND dpkg-deb --root-owner-group --build ${dir} ${file}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endforeach()
