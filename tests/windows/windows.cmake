# Tests of the Windows build only, run under Wine (cmake/wine-run.sh).
if(NOT WIN32)
  return()
endif()

# The window and its clicks; the resources give it icon 100 and common controls 6.
klt_add_test(NAME windows_window_test LABELS gui TIMEOUT 180
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp $<TARGET_OBJECTS:klt_resources>
  LIBS klt_shell)

# The ado backend against real COM.
klt_add_test(NAME windows_ado_backend_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ado_backend_test.cpp
  LIBS klt_odbc_db ole32 oleaut32 uuid advapi32)

# File access and settings.
klt_add_test(NAME windows_files_settings_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/files_settings_test.cpp
  LIBS klt_settings)
# Read through Wine's Z: drive, which maps the host's root.
target_compile_definitions(windows_files_settings_test PRIVATE
  KLT_README_PATH="${PROJECT_SOURCE_DIR}/README.md")

# The program's failed start: the "运行时异常" box and exit code -1. It starts
# copies of kestrun-log-tool.exe; the box needs the display wine-run.sh gives.
klt_add_test(NAME windows_failed_start_test LABELS e2e TIMEOUT 180
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/failed_start_test.cpp
  LIBS klt_platform user32)
target_compile_definitions(windows_failed_start_test PRIVATE
  KLT_TOOL_EXECUTABLE="$<TARGET_FILE:kestrun-log-tool>")
add_dependencies(windows_failed_start_test kestrun-log-tool)
# The start without a display: exit code -1 at once.
add_test(NAME windows_no_display_test
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/no-display-run.sh $<TARGET_FILE:kestrun-log-tool>)
set_tests_properties(windows_no_display_test PROPERTIES
  LABELS "windows;e2e" TIMEOUT 180 FIXTURES_REQUIRED wine_prefix)

# Stops the display and the Wine server that the runs above started.
add_test(NAME wine_prefix_stop COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-prefix.sh --stop)
set_tests_properties(wine_prefix_stop PROPERTIES FIXTURES_CLEANUP wine_prefix
                     LABELS windows TIMEOUT 60)

# End to end: the window in this process, the odbc backend through Wine's
# odbc32 to the host's unixODBC and FreeTDS, and the SQL Server stand-in built
# for the host in this build tree (e2e-run.sh maps drive T: and starts it).
include(ExternalProject)
ExternalProject_Add(klt_windows_e2e_host
  SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/host
  BINARY_DIR ${CMAKE_BINARY_DIR}/host
  CMAKE_GENERATOR Ninja
  CMAKE_ARGS -DKLT_SOURCE_DIR=${PROJECT_SOURCE_DIR} -DCMAKE_BUILD_TYPE=Release
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target sqlserver-standin
  INSTALL_COMMAND ""
  BUILD_ALWAYS TRUE
  USES_TERMINAL_BUILD TRUE)

add_executable(windows_e2e_test ${CMAKE_CURRENT_LIST_DIR}/e2e_test.cpp
                                $<TARGET_OBJECTS:klt_resources>)
target_link_libraries(windows_e2e_test PRIVATE klt_shell GTest::gtest_main project_warnings)
target_link_options(windows_e2e_test PRIVATE -static -static-libgcc -static-libstdc++)
add_dependencies(windows_e2e_test klt_windows_e2e_host)
add_test(NAME windows_e2e_test
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/e2e-run.sh ${CMAKE_BINARY_DIR}/host/standin/sqlserver-standin
          ${CMAKE_BINARY_DIR}/host/odbc $<TARGET_FILE:windows_e2e_test>
          --gtest_filter=-WindowsEndToEnd.ConnectionDroppedInTheShrink*:WindowsEndToEnd.CloseDuring*:WindowsEndToEnd.EscapeDuring*)
# The same with the connection dropped in the middle of the shrink.
add_test(NAME windows_e2e_dropped_connection_test
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/e2e-run.sh ${CMAKE_BINARY_DIR}/host/standin/sqlserver-standin
          ${CMAKE_BINARY_DIR}/host/odbc $<TARGET_FILE:windows_e2e_test>
          --gtest_filter=WindowsEndToEnd.ConnectionDroppedInTheShrink*)
set_tests_properties(windows_e2e_dropped_connection_test PROPERTIES
  ENVIRONMENT "KLT_E2E_FAULT=disconnect SHRINKFILE")
# A close while a step runs: during a stalled shrink, and during slow logins.
add_test(NAME windows_e2e_close_in_cleanup_test
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/e2e-run.sh ${CMAKE_BINARY_DIR}/host/standin/sqlserver-standin
          ${CMAKE_BINARY_DIR}/host/odbc $<TARGET_FILE:windows_e2e_test>
          --gtest_filter=WindowsEndToEnd.CloseDuringAStalledCleanup*)
set_tests_properties(windows_e2e_close_in_cleanup_test PROPERTIES
  ENVIRONMENT "KLT_E2E_FAULT=statement-delay SHRINKFILE 5000")
add_test(NAME windows_e2e_close_in_initialisation_test
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/e2e-run.sh ${CMAKE_BINARY_DIR}/host/standin/sqlserver-standin
          ${CMAKE_BINARY_DIR}/host/odbc $<TARGET_FILE:windows_e2e_test>
          --gtest_filter=WindowsEndToEnd.EscapeDuringASlowInitialisation*)
set_tests_properties(windows_e2e_close_in_initialisation_test PROPERTIES
  ENVIRONMENT "KLT_E2E_FAULT=login-delay 500")
# Drive T: is the prefix's, so nothing else may run meanwhile.
set_tests_properties(windows_e2e_test windows_e2e_dropped_connection_test
                     windows_e2e_close_in_cleanup_test windows_e2e_close_in_initialisation_test
                     PROPERTIES
  LABELS "windows;e2e" TIMEOUT 240 RUN_SERIAL TRUE FIXTURES_REQUIRED wine_prefix)

# The reasons end to end: the table of tests/support/reason_rows.h through the
# window and the odbc backend, each row against a stand-in of its own, which
# reason-table-run.sh starts from the scenarios the program writes.
add_executable(windows_reason_table_test ${CMAKE_CURRENT_LIST_DIR}/reason_table_test.cpp
                                         $<TARGET_OBJECTS:klt_resources>)
target_link_libraries(windows_reason_table_test PRIVATE klt_shell GTest::gtest project_warnings)
target_link_options(windows_reason_table_test PRIVATE -static -static-libgcc -static-libstdc++)
add_dependencies(windows_reason_table_test klt_windows_e2e_host)
add_test(NAME windows_reason_table_test
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/reason-table-run.sh
          ${CMAKE_BINARY_DIR}/host/standin/sqlserver-standin ${CMAKE_BINARY_DIR}/host/odbc
          $<TARGET_FILE:windows_reason_table_test>)
# The rows without an ODBC driver: the host's driver manager reads ODBCSYSINI
# once per process, here a folder without odbcinst.ini (never created).
add_test(NAME windows_reason_table_no_driver_test
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/reason-table-run.sh
          ${CMAKE_BINARY_DIR}/host/standin/sqlserver-standin
          ${CMAKE_CURRENT_BINARY_DIR}/no-odbc-driver $<TARGET_FILE:windows_reason_table_test>)
set_tests_properties(windows_reason_table_no_driver_test PROPERTIES
  ENVIRONMENT "KLT_E2E_NO_ODBC_DRIVER=1")
# Drive T: is the prefix's, as for windows_e2e_test.
set_tests_properties(windows_reason_table_test windows_reason_table_no_driver_test PROPERTIES
  LABELS "windows;e2e" TIMEOUT 300 RUN_SERIAL TRUE FIXTURES_REQUIRED wine_prefix)

# For scripts/screenshot-windows.sh: a generic credential, as cmdkey stores it.
add_executable(klt-set-credential ${CMAKE_CURRENT_LIST_DIR}/set_credential.cpp)
target_link_libraries(klt-set-credential PRIVATE project_platform_defs project_warnings advapi32)
target_link_options(klt-set-credential PRIVATE -static -municode)

# For bench/wine-answer-figures.sh: another process that asks the tool's
# window for answers while a step runs (a figure, not a test).
add_executable(klt-answer-probe ${PROJECT_SOURCE_DIR}/bench/answer_probe_win32.cpp)
target_link_libraries(klt-answer-probe PRIVATE klt_platform project_platform_defs project_warnings)
target_link_options(klt-answer-probe PRIVATE -static -municode)

# The screenshot script as a newcomer runs it: the tool connects (password
# through the credential), the picture is saved, and the script answers 0.
add_test(NAME windows_screenshot_script_test
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/screenshot-windows.sh ${CMAKE_BINARY_DIR}
          ${CMAKE_BINARY_DIR}/screenshot-windows.png)
# Drive T: is the prefix's, as for windows_e2e_test.
set_tests_properties(windows_screenshot_script_test PROPERTIES
  LABELS "windows;e2e" TIMEOUT 240 RUN_SERIAL TRUE FIXTURES_REQUIRED wine_prefix)
# Its options, as tests/e2e/screenshot.cmake runs them for the Qt window.
foreach(case during-cleanup held-log bad-arguments)
  string(REPLACE "-" "_" name ${case})
  add_test(NAME windows_screenshot_${name}_test
    COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/screenshot-script-test.sh windows ${CMAKE_BINARY_DIR} ${case})
  set_tests_properties(windows_screenshot_${name}_test PROPERTIES
    LABELS "windows;e2e" TIMEOUT 240 RUN_SERIAL TRUE FIXTURES_REQUIRED wine_prefix)
endforeach()
