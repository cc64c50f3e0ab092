# The project's own ADO object model over ODBC (odbc_db/odbc_model).
#   unit: connection strings, value forms and the rules checked before any
#         ODBC call; every platform.
#   db:   real unixODBC + FreeTDS against the SQL Server stand-in (Linux).
klt_add_test(NAME odbc_model_unit_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/odbc_model_unit_test.cpp
  LIBS klt_odbc_db)

if(NOT CMAKE_CROSSCOMPILING)
  klt_add_test(NAME odbc_model_db_test LABELS db TIMEOUT 300
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/odbc_model_db_test.cpp
    LIBS klt_odbc_db klt_test_support
    ENVIRONMENT ODBCSYSINI=${KLT_ODBCSYSINI_DIR})
endif()
