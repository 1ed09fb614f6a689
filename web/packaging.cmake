# The page's packages, made by CPack in the web build (`cpack` in its build
# folder): lnseries-web_<version>_all.deb with the page in
# /usr/share/lnseries/, and lnseries-web-<version>.zip with the page and its
# documents in one folder. Included by cmake/packaging.cmake, after the
# settings that all packages share.
find_program(LNSERIES_GZIP gzip REQUIRED)
set(packaging_dir ${CMAKE_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright ${packaging_dir}/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/package/changelog ${packaging_dir}/changelog @ONLY)
add_custom_command(OUTPUT ${packaging_dir}/changelog.gz
  COMMAND ${LNSERIES_GZIP} -9nkf ${packaging_dir}/changelog
  DEPENDS ${packaging_dir}/changelog
  COMMENT "Compressing the changelog")
add_custom_target(lnseries_web_documents ALL DEPENDS ${packaging_dir}/changelog.gz)

set(doc_dir share/doc/lnseries-web)
install(FILES ${LNSERIES_PAGE} DESTINATION share/lnseries COMPONENT deb)
set(package ${CMAKE_CURRENT_LIST_DIR}/package)
install(FILES ${package}/README ${packaging_dir}/copyright ${packaging_dir}/changelog.gz
  DESTINATION ${doc_dir} COMPONENT deb)
install(FILES ${package}/lintian-overrides DESTINATION share/lintian/overrides RENAME lnseries-web
  COMPONENT deb)
install(FILES ${LNSERIES_PAGE} ${package}/README ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION . COMPONENT zip EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME lnseries-web)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Maclaurin series of ln(1+x) term by term, as a web page")
set(CPACK_PACKAGE_DESCRIPTION
  "lnseries-web is the lnseries program as one self-contained HTML page that
runs in any current browser, opened from disk or from a web server, with no
request to the network. It asks for an argument x (-1 < x < 1), a term count
N and a tolerance E and shows how the Maclaurin series of ln(1+x) approaches
its limit, in the digits of 80-bit extended arithmetic (done in software in
WebAssembly), as the console program prints them. The dialogue is in
Russian.")
set(CPACK_GENERATOR "DEB;ZIP")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The page is opened in a browser, any current one.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "firefox-esr | chromium | www-browser")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/cpack_generators.cmake)
# Each generator takes its own component, laid out for it.
file(WRITE ${CPACK_PROJECT_CONFIG_FILE} "
if(CPACK_GENERATOR STREQUAL \"ZIP\")
  set(CPACK_INSTALL_CMAKE_PROJECTS \"${CMAKE_BINARY_DIR};lnseries;zip;/\")
  set(CPACK_PACKAGE_FILE_NAME \"lnseries-web-${PROJECT_VERSION}\")
else()
  set(CPACK_INSTALL_CMAKE_PROJECTS \"${CMAKE_BINARY_DIR};lnseries;deb;/\")
endif()
")
include(CPack)
