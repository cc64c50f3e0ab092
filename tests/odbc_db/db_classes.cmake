# The connection pool, record set and field classes.
#   unit: against a scripted in-memory ADO (fake_ado.*), on every platform:
#         the pool, its trust in its connections, the record set, fields, messages.
#   db:   real unixODBC + FreeTDS against the SQL Server stand-in (Linux).
klt_add_test(NAME odbc_db_classes_test LABELS unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/fake_ado.cpp
    ${CMAKE_CURRENT_LIST_DIR}/connection_pool_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/connection_trust_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/record_set_statement_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fields_read_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/server_messages_test.cpp
  LIBS klt_odbc_db klt_database)

if(NOT CMAKE_CROSSCOMPILING)
  klt_add_test(NAME odbc_db_classes_server_test LABELS db TIMEOUT 90
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/connection_server_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/record_set_server_test.cpp
    LIBS klt_odbc_db klt_test_support
    ENVIRONMENT ODBCSYSINI=${KLT_ODBCSYSINI_DIR})
  add_dependencies(odbc_db_classes_server_test sqlserver-standin)
endif()
