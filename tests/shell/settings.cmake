# The settings file's lines, read alike on every platform (unit; also built
# for Windows and run under Wine).
klt_add_test(NAME shell_settings_file_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_file_test.cpp
  LIBS klt_settings)

# The Linux program's start with settings problems: the warning box before the
# main window (gui, offscreen).
if(NOT WIN32)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  klt_add_test(NAME shell_settings_box_test LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_box_test.cpp
    LIBS klt_shell Qt6::Widgets
    ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endif()
