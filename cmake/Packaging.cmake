# What a system install holds beyond the programs, and the Debian package of it all ("cpack -G DEB" in the
# build directory): manual pages, bash completion, AppStream metainfo, the file managers' menus, the
# package's copyright and changelog.
include(GNUInstallDirs)
set(pkg ${PROJECT_SOURCE_DIR}/packaging)
set(pkg_out ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${pkg_out})

# Manual pages and the changelog go compressed, reproducibly (no name or time in the gzip header).
foreach(page sorvel.1 sorvel-cli.1 changelog)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${pkg}/${page})
  execute_process(COMMAND gzip -9nc ${pkg}/${page} OUTPUT_FILE ${pkg_out}/${page}.gz COMMAND_ERROR_IS_FATAL ANY)
endforeach()
install(FILES ${pkg_out}/sorvel-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(TARGET sorvel)
  install(FILES ${pkg_out}/sorvel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${pkg}/sorvel.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
          RENAME example.sorvel.Sorvel.metainfo.xml)
  # The KDE file manager reads service menus from here; the GNOME one runs scripts only from the user's own
  # folder, so its scripts wait here to be linked there (README).
  install(FILES ${pkg}/kde/sorvel-extract.desktop ${pkg}/kde/sorvel-compress.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/kio/servicemenus)
  install(PROGRAMS "${pkg}/nautilus/Extract Here (SORVEL)" "${pkg}/nautilus/Compress (SORVEL)"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/sorvel/nautilus-scripts)
endif()
install(FILES ${pkg}/sorvel-cli.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME sorvel-cli)
install(FILES ${pkg}/copyright ${pkg_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME sorvel)
set(CPACK_PACKAGE_VENDOR "The SORVEL developers")
set(CPACK_PACKAGE_CONTACT "The SORVEL developers <${SORVEL_SUPPORT_ADDRESS}>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "encrypted desktop archiver with a command-line tool")
set(CPACK_PACKAGE_DESCRIPTION "SORVEL Halvana Secure Archive creates and opens encrypted .kvx archives,
whose items are compressed block by block (deflate, bzip2 or its own PPM codec)
and encrypted under a password, and reads and writes standard ZIP archives
(AES-256 with a password). The package holds the desktop program sorvel, with
extraction and compression from the file manager, and the command-line tool
sorvel-cli.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${SORVEL_WEB_ADDRESS})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Qt SVG plugin draws the program's scalable icons; it is loaded, not linked.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
