# The settings file's lines, read alike on every platform (unit; also built
# for Windows and run under Wine).
klt_add_test(NAME shell_settings_file_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_file_test.cpp
  LIBS klt_settings)
