# The automation layer: DispatchObject, the OLE subset (or the system's
# oleaut32 on Windows), field values and the four operations.
set(automation_test_sources
  ${CMAKE_CURRENT_LIST_DIR}/automation_dispatch_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/automation_variant_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/automation_conversion_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/automation_calls_test.cpp)
if(NOT WIN32)
  # Our own subset's choices where OLE's answer depends on the locale.
  list(APPEND automation_test_sources ${CMAKE_CURRENT_LIST_DIR}/automation_coercion_posix_test.cpp)
else()
  # The system's EXCEPINFO, whose texts an object may fill in on demand.
  list(APPEND automation_test_sources ${CMAKE_CURRENT_LIST_DIR}/automation_exception_win32_test.cpp)
endif()
klt_add_test(NAME automation_test LABELS unit
  SOURCES ${automation_test_sources}
  LIBS klt_odbc_db)
