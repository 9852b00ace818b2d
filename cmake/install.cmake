# How the programs are installed (cmake --install) and packaged (cpack,
# scripts/package): the twelve programs in bin/, a manual page for each in
# share/man/ (section 6 for the games and pictures, 1 for the two text
# tools), the sample data in share/dvanast/sample/ and the README in
# share/doc/dvanast/. The programs are named here and nowhere else in the
# install, so a program's folder can move without touching it. Included by
# the top CMakeLists once every program's target is made (not in the web
# page's build, which scripts/package packs on its own).
include(GNUInstallDirs)

set(DVANAST_TEXT_TOOLS end_masker copy_reader)
set(DVANAST_PROGRAMS
  island_areas lake_areas film_fees film_counts star_shapes triple_dice
  star_wave line_sketch star_quadrants star_frame ${DVANAST_TEXT_TOOLS})

install(TARGETS ${DVANAST_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/sample/ DESTINATION ${CMAKE_INSTALL_DATADIR}/dvanast/sample)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The manual pages: docs/man/PROGRAM.SECTION.scd, with the parts that
# several pages share in docs/man/parts/, made into roff by scdoc at build
# time (cmake/man_page.sh) into build/man/.
find_program(DVANAST_SCDOC scdoc REQUIRED)
set(man_source_dir ${PROJECT_SOURCE_DIR}/docs/man)
file(GLOB man_parts CONFIGURE_DEPENDS ${man_source_dir}/parts/*.scd)
set(DVANAST_MAN_PAGES)
foreach(program ${DVANAST_PROGRAMS})
  if(program IN_LIST DVANAST_TEXT_TOOLS)
    set(section 1)
  else()
    set(section 6)
  endif()
  set(source ${man_source_dir}/${program}.${section}.scd)
  set(page ${CMAKE_BINARY_DIR}/man/${program}.${section})
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/man_page.sh ${DVANAST_SCDOC} ${source} ${man_source_dir}/parts ${page}
    DEPENDS ${source} ${man_parts} ${PROJECT_SOURCE_DIR}/cmake/man_page.sh
    COMMENT "Manual page ${program}(${section})"
    VERBATIM)
  list(APPEND DVANAST_MAN_PAGES ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(dvanast_manual_pages ALL DEPENDS ${DVANAST_MAN_PAGES})

# The Debian package (scripts/package): its dependencies are found from
# the programs' own shared libraries by dpkg-shlibdeps, so they follow
# whatever the programs link.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dvanast)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "twelve small classic PC programs for the terminal")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Two map surveys that reveal islands and lakes cell by cell and chart them,\ntwo film-record tables with a key-file scrambler, a menu of star figures,\na dice gamble, four text-mode animations and two text-file tools, with\ntheir 80x25 colour text screen and 640x480 16-colour graphics screen\nshown in a terminal or a window. The texts are in Slovak.")
set(CPACK_PACKAGE_CONTACT "The dvanast developers <dvanast@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
