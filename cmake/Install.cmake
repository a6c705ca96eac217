# Install rules: the two programs in bin/, what they ship in share/montavigo/
# (found relative to the executable, see common/Folders.h), and the desktop
# integration: menu entry, icons, AppStream metadata, manual pages, bash
# completion. Works for any prefix:
#   cmake --install build --prefix ~/.local
include(GNUInstallDirs)

set(MTV_APP_ID org.montavigo.Montavigo)
set(MTV_WEB_ADDRESS "https://www.montavigo.example" CACHE STRING
    "Home page named by the AppStream metadata; its /screenshots/ serves docs/screenshots")
set(MTV_MAINTAINER "Montavigo developers <packages@montavigo.example>" CACHE STRING
    "Maintainer named by the Debian package and its changelog")
set(_share ${CMAKE_INSTALL_DATAROOTDIR}/montavigo)
set(_pkg ${PROJECT_SOURCE_DIR}/packaging)

# Three install components, one Debian package each (cmake/Package.cmake):
# program (the programs and the desktop integration), data (what the programs
# read from share/montavigo/, the same on every architecture) and video (the
# video plugin, which alone needs FFmpeg).
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME program)

install(TARGETS montavigo montavigo-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The plugins loaded on demand (video decoder, network) install themselves
# into their own folder: see mtv_plugin_properties.

install(DIRECTORY ${PROJECT_SOURCE_DIR}/Languages DESTINATION ${_share} COMPONENT data)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/help DESTINATION ${_share} COMPONENT data)
# The gallery content is drawn at build time (tools/gencontent.cpp).
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/Data DESTINATION ${_share} COMPONENT data)

install(FILES ${_pkg}/${MTV_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/app/resources/icons/app.svg
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps RENAME ${MTV_APP_ID}.svg)
foreach(_size ${MTV_ICON_SIZES})
  install(FILES ${MTV_ICON_DIR}/${_size}.png
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${_size}x${_size}/apps RENAME ${MTV_APP_ID}.png)
endforeach()

# The date of this version's release: the AppStream metadata and the package's
# changelog name it (fixed, so two builds of one version are the same).
set(MTV_RELEASE_DATE 2026-12-16)
set(MTV_CHANGELOG_DATE "Wed, 16 Dec 2026 12:00:00 +0000")
configure_file(${_pkg}/${MTV_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/packaging/${MTV_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${MTV_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)

install(FILES ${_pkg}/montavigo-cli.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME montavigo-cli)

# Manual pages and the changelog go in compressed, without time stamps (reproducible).
find_program(MTV_GZIP gzip REQUIRED)
configure_file(${_pkg}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
set(_compressed)
foreach(_file ${_pkg}/montavigo.1 ${_pkg}/montavigo-cli.1 ${CMAKE_BINARY_DIR}/packaging/changelog)
  get_filename_component(_name ${_file} NAME)
  set(_gz ${CMAKE_BINARY_DIR}/packaging/${_name}.gz)
  add_custom_command(OUTPUT ${_gz}
      COMMAND ${MTV_GZIP} -9nc ${_file} > ${_gz}
      DEPENDS ${_file} VERBATIM)
  list(APPEND _compressed ${_gz})
endforeach()
add_custom_target(mtv_packaging_files ALL DEPENDS ${_compressed})
install(FILES ${CMAKE_BINARY_DIR}/packaging/montavigo.1.gz ${CMAKE_BINARY_DIR}/packaging/montavigo-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Every package carries its copyright and changelog.
foreach(_component program data video faces)
  set(_doc montavigo)
  if(NOT _component STREQUAL program)
    set(_doc montavigo-${_component})
  endif()
  install(FILES ${_pkg}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${_doc} COMPONENT ${_component})
endforeach()
