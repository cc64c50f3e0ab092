# The window's database thread and what crosses between it and the
# user-interface thread, without a window: unit tests (run under TSan by the
# tsan preset, and under Wine by the Windows build).
klt_add_test(NAME shell_steps_test LABELS unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/step_worker_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/closure_queue_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/posted_window_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/progress_database_test.cpp
  LIBS klt_shell)
