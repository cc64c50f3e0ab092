# The Qt main window, offscreen (gui), and the POSIX settings (unit).
if(NOT WIN32)
  find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
  klt_add_test(NAME shell_gui_test LABELS gui
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/gui_window_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/gui_test_main.cpp
    LIBS klt_shell Qt6::Test
    ENVIRONMENT QT_QPA_PLATFORM=offscreen)

  klt_add_test(NAME shell_settings_test LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_posix_test.cpp
    LIBS klt_settings)
  target_compile_definitions(shell_settings_test PRIVATE
    KLT_README_PATH="${PROJECT_SOURCE_DIR}/README.md")
endif()
