# A server that goes silent mid-session: what the list tells after a cleanup,
# and the recovery model the database is left in.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

klt_add_test(NAME silent_server_test LABELS e2e TIMEOUT 120
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/silent_server_test.cpp
  LIBS klt_tool_e2e_session
  ENVIRONMENT ODBCSYSINI=${KLT_ODBCSYSINI_DIR} QT_QPA_PLATFORM=offscreen)
