klt_add_test(NAME timer_queue_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/queue_test.cpp
  LIBS klt_timer_queue)

klt_add_test(NAME thread_timer_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/timer_operation_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/thread_timer_test.cpp
  LIBS klt_timer_queue)
