# The workflow against fakes of the window, the database and the files:
# portable, also built for Windows.
klt_add_test(NAME workflow_test LABELS unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/node_detection_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/size_report_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/log_cleanup_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/saying_why_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/line_fit_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_file_test.cpp
  LIBS klt_workflow)

# The cleanup through the window's database adapter over the real pool and
# record set, with the scripted ADO behind them.
klt_add_test(NAME workflow_ado_test LABELS unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/cleanup_over_ado_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/odbc_db/fake_ado.cpp
  LIBS klt_database)

if(NOT WIN32)
  # Drive letters mapped to folders on the real file system.
  klt_add_test(NAME workflow_files_posix_test LABELS unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/file_access_posix_test.cpp
    LIBS klt_workflow)
endif()
