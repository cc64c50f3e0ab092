# Unit tests of the SQL Server stand-in's parts: framing, LOGIN7, tokens, the T-SQL subset.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

klt_add_test(NAME standin_unit_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/standin_framing_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/standin_login_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/standin_batch_test.cpp
  LIBS sqlserver_standin_core)
# The cleanup batch, as the tool's tests know it (header only).
target_include_directories(standin_unit_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
