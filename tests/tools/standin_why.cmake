# The stand-in's account of why a log stays large (reuse wait, transactions, 9008, backup
# history, an old server) and its silent-from fault: the engine on its own (unit), and the
# stand-in through the FreeTDS ODBC driver and tsql (db).
if(CMAKE_CROSSCOMPILING)
  return()
endif()

klt_add_test(NAME standin_why_unit_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/standin_why_unit_test.cpp
  LIBS sqlserver_standin_core)
# The README's scenario example is read by the test (tests/support/readme_example.h).
target_include_directories(standin_why_unit_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_compile_definitions(standin_why_unit_test PRIVATE
  KLT_STANDIN_README="${PROJECT_SOURCE_DIR}/tools/sqlserver-standin/README.md")

find_package(ODBC REQUIRED)

klt_add_test(NAME standin_why_test LABELS db TIMEOUT 120
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/standin_why_odbc_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/standin_silent_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/odbc_client.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tsql_client.cpp
  LIBS klt_test_support sqlserver_standin_core ODBC::ODBC
  ENVIRONMENT ODBCSYSINI=${KLT_ODBCSYSINI_DIR})
add_dependencies(standin_why_test sqlserver-standin)
