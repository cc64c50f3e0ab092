# Text conversions (UTF-8 <-> UTF-16, decimal digits).
klt_add_test(NAME platform_text_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_test.cpp
  LIBS klt_platform)
