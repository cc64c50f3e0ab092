klt_add_test(NAME core_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/events_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/byte_stream_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/object_base_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/object_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/com_ref_test.cpp
  LIBS klt_core)
