# The main window, its controls, the startup object and the settings, as one
# library (the gui and e2e tests link it), and the executable kestrun-log-tool.
# Portable files plus this platform's *_qt / *_posix or *_win32 files.
klt_folder_sources(klt_window_srcs ${CMAKE_CURRENT_SOURCE_DIR})
list(REMOVE_ITEM klt_window_srcs
  ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)

add_library(klt_shell_window STATIC ${klt_window_srcs})
target_link_libraries(klt_shell_window
  PUBLIC klt_core klt_workflow klt_odbc_db
  PRIVATE project_warnings)

add_executable(kestrun-log-tool main.cpp)
target_link_libraries(kestrun-log-tool PRIVATE klt_shell_window project_warnings)

if(WIN32)
  # The Windows window's own needs (resources, manifest, system libraries).
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/window_win32.cmake)
    include(${CMAKE_CURRENT_SOURCE_DIR}/window_win32.cmake)
  endif()
else()
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  target_link_libraries(klt_shell_window PUBLIC Qt6::Widgets)
endif()
