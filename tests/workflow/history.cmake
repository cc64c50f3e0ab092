# The history for the support line: its line, its file and folder in a scratch
# folder, and the guide's section on it; portable, also built for Windows.
# The guide is copied under an ASCII name, which the Windows test reaches
# through Wine's Z:.
configure_file(${PROJECT_SOURCE_DIR}/docs/使用说明.md
               ${CMAKE_CURRENT_BINARY_DIR}/history-operator-guide.md COPYONLY)
if(WIN32)
  set(klt_history_platform_tests ${CMAKE_CURRENT_LIST_DIR}/history_folder_win32_test.cpp)
else()
  set(klt_history_platform_tests ${CMAKE_CURRENT_LIST_DIR}/history_folder_posix_test.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/history_guide_posix_test.cpp)
endif()
klt_add_test(NAME workflow_history_test LABELS unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/history_line_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/history_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/history_guide_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/docs/guide_blocks.cpp
    ${klt_history_platform_tests}
  LIBS klt_workflow)
target_compile_definitions(workflow_history_test PRIVATE
  KLT_GUIDE_COPY="${CMAKE_CURRENT_BINARY_DIR}/history-operator-guide.md")
