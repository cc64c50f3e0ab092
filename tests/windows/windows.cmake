# Tests of the Windows build only, run under Wine (cmake/wine-run.sh).
if(NOT WIN32)
  return()
endif()

# The window and its clicks; the resources give it icon 100 and common controls 6.
klt_add_test(NAME windows_window_test LABELS gui TIMEOUT 180
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp $<TARGET_OBJECTS:klt_resources>
  LIBS klt_shell_window)

# The ado backend against real COM.
klt_add_test(NAME windows_ado_backend_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ado_backend_test.cpp
  LIBS klt_automation ole32 oleaut32 uuid advapi32)

# File access and settings.
klt_add_test(NAME windows_files_settings_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/files_settings_test.cpp
  LIBS klt_shell_window)

# Stops the display and the Wine server that the runs above started.
add_test(NAME wine_prefix_stop COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-prefix.sh --stop)
set_tests_properties(wine_prefix_stop PROPERTIES FIXTURES_CLEANUP wine_prefix
                     LABELS windows TIMEOUT 60)
