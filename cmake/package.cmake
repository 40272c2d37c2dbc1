# Installing, and the Debian package: `cpack -G DEB` in the build folder
# gives korvane_VERSION_ARCH.deb. The host tools and the setup go on the PATH;
# the three programs of the machine and the instruction file lie where the
# setup finds them (lib/korvane, share/korvane) to copy them into a machine.
install(TARGETS ORNREC ORNEX ORNUNI RUNTIME DESTINATION lib/korvane)
# The window backend's module, in the modules folder beside the programs that
# load it (a folder of its own, which the system's library cache never sees).
if(TARGET korvane_ui_qt_module)
  install(TARGETS korvane_ui_qt_module LIBRARY DESTINATION lib/korvane/modules)
endif()
install(TARGETS ORNSETUP korvane-machine korvane-report RUNTIME DESTINATION bin)
install(FILES ${PROJECT_SOURCE_DIR}/viewer/ORNEX.txt DESTINATION share/korvane)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/doc/korvane)
install(FILES ${PROJECT_SOURCE_DIR}/setup/korvane.svg DESTINATION share/icons/hicolor/scalable/apps)

# The copyright file, and the changelog compressed as Debian keeps it, with
# the version of this build.
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright DESTINATION share/doc/korvane)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
  COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/debian/changelog > ${CMAKE_BINARY_DIR}/debian/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog VERBATIM)
add_custom_target(korvane_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/debian/changelog.gz DESTINATION share/doc/korvane)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/lintian-overrides DESTINATION share/lintian/overrides RENAME korvane)

# A manual page for each host tool, compressed as Debian keeps them.
set(man_pages ${PROJECT_SOURCE_DIR}/tools/korvane-report.1 ${PROJECT_SOURCE_DIR}/tools/korvane-machine.1
              ${PROJECT_SOURCE_DIR}/setup/ORNSETUP.1)
set(compressed_pages)
foreach(page ${man_pages})
  get_filename_component(name ${page} NAME)
  set(compressed ${CMAKE_BINARY_DIR}/man/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9 -n -c ${page} > ${compressed}
    DEPENDS ${page} VERBATIM)
  list(APPEND compressed_pages ${compressed})
endforeach()
add_custom_target(korvane_man_pages ALL DEPENDS ${compressed_pages})
install(FILES ${compressed_pages} DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VENDOR Korvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Korvane maintainers <maintainers@korvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "record of the changes made to a computer's disks")
# The extended description, one line of at most 80 characters each.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "At every log-on its recorder compares the monitored drives of a Korvane\n"
  "machine with the snapshot of the previous log-on and logs the folders and\n"
  "files added and removed, the files whose size or date changed and the\n"
  "changes of the start-up configuration files. Its viewer shows the changes\n"
  "of a span of runs, backs new files up, prints lists and can be locked with\n"
  "a password; korvane-report reads the same record from a terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${KORVANE_PACKAGE_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so the library scan cannot see them: the Qt windows'
# platform plugins, and the printing command and the file-type database. (The
# scan does see the libraries of the window backend's module.)
if(TARGET korvane_ui_qt)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client, shared-mime-info")
set(CPACK_STRIP_FILES ON)
include(CPack)
