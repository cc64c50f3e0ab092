# The result object alone, so that its tests build apart from the rest of the
# database layer.
klt_add_test(NAME result_object_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/result_object_test.cpp
          ${PROJECT_SOURCE_DIR}/odbc_db/result_object.cpp
  LIBS klt_core)
