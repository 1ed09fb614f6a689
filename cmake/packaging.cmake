# Install rules and packages: a Debian package of the Linux build and a zip
# of the Windows build, made by CPack (`cpack` in the build folder). Other
# packages are added here with their own install components.
include(GNUInstallDirs)

set(LNSERIES_PACKAGE_CONTACT "the lnseries authors <lnseries@example.org>" CACHE STRING
  "Maintainer of the packages, as \"name <address>\"")

set(CPACK_PACKAGE_NAME lnseries)
set(CPACK_PACKAGE_VENDOR "the lnseries authors")
set(CPACK_PACKAGE_CONTACT "${LNSERIES_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "lnseries asks for an argument x (-1 < x < 1), a term count N and a tolerance E
and shows how the Maclaurin series of ln(1+x) approaches its limit: the
value of ln(1+x), the sum of N terms, the sum of the terms greater than E and
the sum continued while they exceed E/10, each with its term count and its
deviation from ln(1+x).

All arithmetic is done in the 80-bit extended format of the x87 unit, or in
the same format in software where there is none, so the digits are the same
on every platform. The dialogue is in Russian.")
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_STRIP_FILES ON)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(packaging_dir ${CMAKE_BINARY_DIR}/packaging)
# The manual pages carry the project's version.
configure_file(doc/man/lnseries.1.in ${packaging_dir}/pages/en/lnseries.1 @ONLY)
configure_file(doc/man/lnseries.ru.1.in ${packaging_dir}/pages/ru/lnseries.1 @ONLY)

if(WIN32)
  # The zip holds the program, its documents and its manual in English and
  # Russian as text that Notepad opens (cmake/manual_text.cmake).
  find_program(LNSERIES_GROFF groff REQUIRED)
  set(manuals)
  foreach(language en ru)
    set(text ${packaging_dir}/lnseries-manual-${language}.txt)
    add_custom_command(OUTPUT ${text}
      COMMAND ${CMAKE_COMMAND} -DGROFF=${LNSERIES_GROFF} -DPAGE=${packaging_dir}/pages/${language}/lnseries.1
              -DTEXT=${text} -P ${PROJECT_SOURCE_DIR}/cmake/manual_text.cmake
      DEPENDS ${packaging_dir}/pages/${language}/lnseries.1 ${PROJECT_SOURCE_DIR}/cmake/manual_text.cmake
      COMMENT "Rendering the manual page (${language}) as text")
    list(APPEND manuals ${text})
  endforeach()
  add_custom_target(lnseries_manuals ALL DEPENDS ${manuals})
  install(TARGETS lnseries RUNTIME DESTINATION . COMPONENT program)
  install(FILES README.md LICENSE ${manuals} DESTINATION . COMPONENT program)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "lnseries-${PROJECT_VERSION}-win32")
  include(CPack)
  return()
endif()

# The web build makes the page's own packages (web/packaging.cmake).
if(EMSCRIPTEN)
  include(${PROJECT_SOURCE_DIR}/web/packaging.cmake)
  return()
endif()

# Manual pages and the Debian changelog are installed compressed, as
# `gzip -9n` makes them (no name, no time: the same bytes at every build).
find_program(LNSERIES_GZIP gzip REQUIRED)
configure_file(packaging/copyright ${packaging_dir}/copyright @ONLY)
configure_file(packaging/changelog ${packaging_dir}/changelog @ONLY)
set(compressed)
foreach(name pages/en/lnseries.1:man/en/lnseries.1 pages/ru/lnseries.1:man/ru/lnseries.1 changelog:debian/changelog)
  string(REPLACE ":" ";" pair ${name})
  list(TRANSFORM pair PREPEND ${packaging_dir}/)
  list(GET pair 0 source)
  list(GET pair 1 target)
  add_custom_command(OUTPUT ${target}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${target}
    COMMAND ${LNSERIES_GZIP} -9nf ${target}
    DEPENDS ${source}
    COMMENT "Compressing ${target}")
  list(APPEND compressed ${target}.gz)
endforeach()
add_custom_target(lnseries_documents ALL DEPENDS ${compressed})

install(TARGETS lnseries RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES ${packaging_dir}/man/en/lnseries.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
install(FILES ${packaging_dir}/man/ru/lnseries.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ru/man1 COMPONENT program)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
# The license as it stands for an installation into a prefix; a Debian
# package carries it in its copyright file instead.
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT license)
install(FILES ${packaging_dir}/copyright ${packaging_dir}/debian/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${CMAKE_BINARY_DIR};lnseries;program;/"
  "${CMAKE_BINARY_DIR};lnseries;debian;/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends from the shared libraries the program links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
