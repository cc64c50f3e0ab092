# The tool end to end: real window (offscreen), real ODBC driver, the stand-in.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

find_package(Qt6 REQUIRED COMPONENTS Widgets Test)

# Shared by the tool's end-to-end tests, and by fault tables built on it.
add_library(klt_tool_e2e_session STATIC ${CMAKE_CURRENT_LIST_DIR}/tool_session.cpp
                                        ${PROJECT_SOURCE_DIR}/tests/shell/gui_test_main.cpp)
target_include_directories(klt_tool_e2e_session PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(klt_tool_e2e_session
  PUBLIC klt_shell klt_test_support Qt6::Test GTest::gtest
  PRIVATE project_warnings)

set(klt_tool_e2e_env ODBCSYSINI=${KLT_ODBCSYSINI_DIR} QT_QPA_PLATFORM=offscreen)

klt_add_test(NAME tool_e2e_test LABELS e2e TIMEOUT 120
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tool_e2e_test.cpp
  LIBS klt_tool_e2e_session
  ENVIRONMENT ${klt_tool_e2e_env})
target_compile_definitions(tool_e2e_test PRIVATE KLT_README_PATH="${PROJECT_SOURCE_DIR}/README.md")

# 127.0.0.1:1433 is one port for the whole machine: these cases hold a lock.
klt_add_test(NAME tool_e2e_loopback_test LABELS e2e TIMEOUT 120
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tool_e2e_loopback_test.cpp
  LIBS klt_tool_e2e_session
  ENVIRONMENT ${klt_tool_e2e_env}
  RESOURCE_LOCK loopback_1433)

# The program as a whole: settings messages and a failed start, no display.
klt_add_test(NAME tool_start_test LABELS e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tool_start_test.cpp)
target_compile_definitions(tool_start_test PRIVATE
  KLT_TOOL_EXECUTABLE="$<TARGET_FILE:kestrun-log-tool>"
  KLT_README_PATH="${PROJECT_SOURCE_DIR}/README.md")
target_include_directories(tool_start_test PRIVATE ${PROJECT_SOURCE_DIR})
add_dependencies(tool_start_test kestrun-log-tool)

# The history a press leaves, read back as support reads it.
klt_add_test(NAME history_e2e_test LABELS e2e TIMEOUT 120
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/history_e2e_test.cpp
  LIBS klt_tool_e2e_session
  ENVIRONMENT ${klt_tool_e2e_env})
