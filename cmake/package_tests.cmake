# The release archive tests both builds share: package_archive lays out the
# archive around the given Brindlemoor.asi with the same script as
# `make package`, package_layout unpacks it into ${BM_PACKAGE_TEST}/game
# and checks it. A test that starts from the unpacked folder requires the
# fixture bm_unpacked.
function(bm_add_package_tests asi)
  add_test(NAME package_archive
           COMMAND ${CMAKE_COMMAND} -DASI=${asi}
                   -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR} -DSTAGE=${BM_PACKAGE_TEST}/stage
                   -DZIP=${BM_PACKAGE_TEST}/Brindlemoor-${PROJECT_VERSION}.zip
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/package.cmake)
  add_test(NAME package_layout
           COMMAND ${CMAKE_COMMAND} -DZIP=${BM_PACKAGE_TEST}/Brindlemoor-${PROJECT_VERSION}.zip
                   -DGAME=${BM_PACKAGE_TEST}/game
                   -DVERSION=${PROJECT_VERSION} -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/check_package.cmake)
  set_tests_properties(package_archive PROPERTIES FIXTURES_SETUP bm_package)
  set_tests_properties(package_layout PROPERTIES FIXTURES_REQUIRED bm_package FIXTURES_SETUP bm_unpacked)
endfunction()
