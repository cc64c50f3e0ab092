klt_add_test(NAME platform_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_test.cpp
  LIBS klt_platform)

klt_add_test(NAME platform_fatal_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fatal_test.cpp
  LIBS klt_platform)

klt_add_test(NAME lock_word_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/lock_word_test.cpp
  LIBS klt_platform)
