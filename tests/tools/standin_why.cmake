# The stand-in's account of why a log stays large (reuse wait, transactions, 9008, backup
# history, an old server) and its silent-from fault: the engine on its own (unit), and the
# stand-in through the FreeTDS ODBC driver and tsql (db).
if(CMAKE_CROSSCOMPILING)
  return()
endif()

klt_add_test(NAME standin_why_unit_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/standin_why_unit_test.cpp
  LIBS sqlserver_standin_core)

find_package(ODBC REQUIRED)

klt_add_test(NAME standin_why_test LABELS db TIMEOUT 120
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/standin_why_odbc_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/standin_silent_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/odbc_client.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tsql_client.cpp
  LIBS klt_test_support sqlserver_standin_core ODBC::ODBC
  ENVIRONMENT ODBCSYSINI=${KLT_ODBCSYSINI_DIR})
add_dependencies(standin_why_test sqlserver-standin)
