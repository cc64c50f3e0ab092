# The stand-in against real clients: tsql, and the FreeTDS ODBC driver through unixODBC
# registered in the project-local odbcinst.ini. Each test starts its own stand-in on a
# random 127.a.b.c address, so they run in parallel.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

find_package(ODBC REQUIRED)

klt_add_test(NAME standin_odbc_test LABELS db TIMEOUT 120
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/standin_odbc_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/standin_bad_input_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/standin_process_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/odbc_client.cpp
  LIBS klt_test_support sqlserver_standin_core ODBC::ODBC
  ENVIRONMENT ODBCSYSINI=${KLT_ODBCSYSINI_DIR})
add_dependencies(standin_odbc_test sqlserver-standin)

klt_add_test(NAME standin_tsql_test LABELS db TIMEOUT 120
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/standin_tsql_test.cpp
  LIBS klt_test_support)
add_dependencies(standin_tsql_test sqlserver-standin)
