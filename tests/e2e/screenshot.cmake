# scripts/screenshot-linux.sh (scripts/run.sh) as the README tells to run it,
# one test per case of tests/e2e/screenshot-script-test.sh. The Windows cases
# are registered in tests/windows/windows.cmake.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

foreach(case default during-cleanup unheld-shrink held-log bad-arguments demo-scenario)
  string(REPLACE "-" "_" name ${case})
  add_test(NAME screenshot_linux_${name}_test
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/screenshot-script-test.sh linux ${CMAKE_BINARY_DIR} ${case})
  # The scripts build their two programs themselves (up to date after the
  # build) and share the build's demo folder.
  set_tests_properties(screenshot_linux_${name}_test PROPERTIES
    LABELS e2e TIMEOUT 180 RESOURCE_LOCK klt_demo_folder)
endforeach()
