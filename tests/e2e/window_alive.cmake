# The window while a step runs on its database thread: cues, clicks, closing
# and the keyboard, against the stand-in's slow logins and stalled shrink.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

klt_add_test(NAME window_alive_test LABELS e2e TIMEOUT 180
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_alive_test.cpp
  LIBS klt_tool_e2e_session
  ENVIRONMENT ODBCSYSINI=${KLT_ODBCSYSINI_DIR} QT_QPA_PLATFORM=offscreen)

# A process killed in the middle of a cleanup; the next 系统初始化 says so.
klt_add_test(NAME killed_cleanup_test LABELS e2e TIMEOUT 180
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/killed_cleanup_test.cpp
  LIBS klt_tool_e2e_session
  ENVIRONMENT ODBCSYSINI=${KLT_ODBCSYSINI_DIR} QT_QPA_PLATFORM=offscreen)
