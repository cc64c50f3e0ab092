# The reasons end to end: one row a test, each with a stand-in of its own
# (tests/support/reason_rows.h holds the table, shared with the Wine build).
if(CMAKE_CROSSCOMPILING)
  return()
endif()

klt_add_test(NAME reason_table_test LABELS e2e TIMEOUT 120
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/reason_table_test.cpp
  LIBS klt_tool_e2e_session
  ENVIRONMENT ODBCSYSINI=${KLT_ODBCSYSINI_DIR} QT_QPA_PLATFORM=offscreen)

# The rows without an ODBC driver: the driver manager reads ODBCSYSINI once per
# process, so they run in one of their own, against a folder without
# odbcinst.ini (never created).
add_test(NAME ReasonTableWithoutTheOdbcDriver
  COMMAND ${CMAKE_COMMAND} -E env ODBCSYSINI=${CMAKE_CURRENT_BINARY_DIR}/no-odbc-driver
          KLT_E2E_NO_ODBC_DRIVER=1 QT_QPA_PLATFORM=offscreen
          XDG_STATE_HOME=${CMAKE_BINARY_DIR}/test-state $<TARGET_FILE:reason_table_test>)
set_tests_properties(ReasonTableWithoutTheOdbcDriver PROPERTIES LABELS e2e TIMEOUT 120)
