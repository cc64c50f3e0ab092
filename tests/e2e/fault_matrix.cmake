# The tool against one injected fault at a time: the real window offscreen, the
# FreeTDS driver and the stand-in, one table of faults.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

klt_add_test(NAME fault_matrix_test LABELS e2e TIMEOUT 120
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fault_matrix_test.cpp
  LIBS klt_tool_e2e_session
  ENVIRONMENT ODBCSYSINI=${KLT_ODBCSYSINI_DIR})
