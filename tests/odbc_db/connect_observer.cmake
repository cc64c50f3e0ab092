# The pool's connect observer (the window's login count and its stop),
# against the scripted ADO, on every platform.
klt_add_test(NAME odbc_db_connect_observer_test LABELS unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/fake_ado.cpp
    ${CMAKE_CURRENT_LIST_DIR}/connect_observer_test.cpp
  LIBS klt_odbc_db)
