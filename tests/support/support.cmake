# klt_test_support: starts and stops the SQL Server stand-in for tests and reads its event
# log. Linux only, like the stand-in.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

include(${PROJECT_SOURCE_DIR}/cmake/odbc-driver.cmake)

add_library(klt_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/standin.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/json_field.cpp)
target_include_directories(klt_test_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(klt_test_support PUBLIC
  KLT_ODBCSYSINI_DIR="${KLT_ODBCSYSINI_DIR}"
  KLT_STANDIN_EXECUTABLE="$<TARGET_FILE:sqlserver-standin>")
target_link_libraries(klt_test_support PRIVATE project_warnings)
# Whoever links the support library runs the stand-in, so it must be built first.
add_dependencies(klt_test_support sqlserver-standin)
