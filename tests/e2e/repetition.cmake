# 100 rounds of initialisation and cleanup in one process against the stand-in:
# every round's connections released (LeakSanitizer too under the asan preset).
# The memory of the same rounds is a figure of bench/, not a bound here.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

add_library(klt_stress_support STATIC ${CMAKE_CURRENT_LIST_DIR}/stress_event_tally.cpp)
target_include_directories(klt_stress_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(klt_stress_support PUBLIC klt_test_support PRIVATE project_warnings)

klt_add_test(NAME repetition_test LABELS e2e TIMEOUT 300
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/repetition_test.cpp
  LIBS klt_database klt_stress_support
  ENVIRONMENT ODBCSYSINI=${KLT_ODBCSYSINI_DIR})
