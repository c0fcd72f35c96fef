# The installed layout and the Debian package (scripts/package, `cpack -G DEB`).
#
# Installed, the programs live in /usr/bin and the read-only files in
# /usr/share/varnok; each user's catalogue, settings and engine folders follow
# the XDG folders (core/AppPaths), so installing, upgrading or removing the
# package never touches them.

# The metadata's screenshot is packaging/screenshots/main-window.png, published
# on the web page as screenshots/main-window.png.
set(VARNOK_HOMEPAGE "https://varnok.example.org" CACHE STRING "The program's web page, named by the package and its metadata")
set(VARNOK_APPSTREAM_ID "org.example.Varnok" CACHE STRING "The program's AppStream identifier (reverse domain of the web page)")
set(VARNOK_MAINTAINER "Varnok developers <varnok@example.org>" CACHE STRING "The package's maintainer")
# The date of PROJECT_VERSION: changed with it.
set(VARNOK_RELEASE_DATE "2026-12-13")
set(VARNOK_CHANGELOG_DATE "Sun, 13 Dec 2026 12:00:00 +0000")

set(_pkg_src ${CMAKE_SOURCE_DIR}/packaging)
set(_pkg_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${_pkg_out})

configure_file(${_pkg_src}/varnok.metainfo.xml.in ${_pkg_out}/varnok.metainfo.xml @ONLY)
configure_file(${_pkg_src}/copyright ${_pkg_out}/copyright @ONLY)
configure_file(${_pkg_src}/changelog.in ${_pkg_out}/changelog @ONLY)

# Bitmap icons rendered from the one SVG.
add_executable(varnok-render-icon ${_pkg_src}/RenderIcon.cpp)
target_link_libraries(varnok-render-icon PRIVATE Qt6::Gui Qt6::Svg)
set_target_properties(varnok-render-icon PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${_pkg_out})
set(_pkg_files)
foreach(_size 48 256)
  set(_png ${_pkg_out}/icons/${_size}x${_size}/varnok.png)
  add_custom_command(OUTPUT ${_png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_pkg_out}/icons/${_size}x${_size}
    COMMAND varnok-render-icon ${_size} ${_pkg_src}/icons/varnok.svg ${_png}
    DEPENDS varnok-render-icon ${_pkg_src}/icons/varnok.svg
    VERBATIM)
  list(APPEND _pkg_files ${_png})
  install(FILES ${_png} DESTINATION share/icons/hicolor/${_size}x${_size}/apps)
endforeach()

# Manual pages and the changelog compressed as Debian wants them (no time stamp).
foreach(_doc varnok.1 varnok-cli.1 changelog)
  if(EXISTS ${_pkg_src}/${_doc})
    set(_in ${_pkg_src}/${_doc})
  else()
    set(_in ${_pkg_out}/${_doc})
  endif()
  add_custom_command(OUTPUT ${_pkg_out}/${_doc}.gz
    COMMAND sh -c "gzip -9 -n -c \"$0\" > \"$1\"" ${_in} ${_pkg_out}/${_doc}.gz
    DEPENDS ${_in}
    VERBATIM)
  list(APPEND _pkg_files ${_pkg_out}/${_doc}.gz)
endforeach()
add_custom_target(package_data ALL DEPENDS ${_pkg_files})

install(TARGETS varnok varnok-cli RUNTIME DESTINATION bin)
install(FILES ${VARNOK_BIN_DIR}/libriempty.fdb.private ${VARNOK_BIN_DIR}/firebird/firebird.conf
        DESTINATION share/varnok)
install(FILES ${_pkg_src}/varnok.desktop DESTINATION share/applications)
install(FILES ${_pkg_out}/varnok.metainfo.xml DESTINATION share/metainfo)
install(FILES ${_pkg_src}/icons/varnok.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${_pkg_out}/varnok.1.gz ${_pkg_out}/varnok-cli.1.gz DESTINATION share/man/man1)
install(FILES ${_pkg_out}/copyright DESTINATION share/doc/varnok)
install(FILES ${_pkg_out}/changelog.gz DESTINATION share/doc/varnok)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnok)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "${VARNOK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalogue of books and other media for collectors and bookshops")
set(CPACK_PACKAGE_DESCRIPTION
  "Varnok keeps a private collection or the stock of a small second-hand shop\n\
(books, records, films, comics and other media) in a Firebird database file,\n\
prints and exports lists, imports items and publishes the stock to a web shop.\n\
Each user gets an own catalogue in the home folder on the first start.")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VARNOK_HOMEPAGE}")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no library dependency names them: the embedded
# engine, and Qt's SVG plugins that draw the navigators' icons. The Italian
# texts of Qt's own dialogs come from the translations package.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "firebird3.0-server-core, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
