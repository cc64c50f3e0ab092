# Test registration shared by every test folder.
#
#   klt_add_test(NAME <target> LABELS <unit|db|gui|e2e> SOURCES ... [LIBS ...]
#                [TIMEOUT <seconds>] [SERIAL] [ENVIRONMENT VAR=value ...]
#                [RESOURCE_LOCK <name> ...])
#
# On Linux every GoogleTest case becomes its own CTest test. In the Windows
# cross build one CTest test runs the whole executable under Wine (see
# cmake/wine-run.sh, the cross-compiling emulator) and also carries the label
# "windows".
enable_testing()

if(CMAKE_CROSSCOMPILING AND WIN32)
  # Debian ships GoogleTest as source: build it for the target.
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # The win32 thread model has no std::mutex. GoogleTest's Windows port uses
  # its own locks; only its Notification wants std::mutex: give it one made
  # of a Windows event.
  foreach(t gtest gtest_main gmock gmock_main)
    if(TARGET ${t})
      target_compile_definitions(${t} PUBLIC GTEST_HAS_NOTIFICATION_=1)
      target_compile_options(${t} PUBLIC
        "SHELL:-include ${PROJECT_SOURCE_DIR}/tests/windows/gtest_notification_win32.h")
    endif()
  endforeach()
  # GoogleTest 1.12+ defines the GTest:: aliases itself.
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
    add_library(GTest::gmock ALIAS gmock)
  endif()
else()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

function(klt_add_test)
  cmake_parse_arguments(T "SERIAL" "NAME;TIMEOUT" "LABELS;SOURCES;LIBS;ENVIRONMENT;RESOURCE_LOCK" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main project_warnings)
  if(CMAKE_CROSSCOMPILING AND WIN32)
    target_link_options(${T_NAME} PRIVATE -static -static-libgcc -static-libstdc++)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES
      LABELS "windows;${T_LABELS}" TIMEOUT ${T_TIMEOUT}
      FIXTURES_REQUIRED wine_prefix
      ENVIRONMENT "${T_ENVIRONMENT}")
    if(T_SERIAL)
      set_tests_properties(${T_NAME} PROPERTIES RUN_SERIAL TRUE)
    endif()
    if(T_RESOURCE_LOCK)
      set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK "${T_RESOURCE_LOCK}")
    endif()
  else()
    # gtest_discover_tests flattens list-valued PROPERTIES (only the first
    # element survives), so lists go in other ways: the environment through
    # `cmake -E env` in front of the test command (3.25 applies the emulator
    # property to discovered tests), labels and locks after discovery.
    set(props TIMEOUT ${T_TIMEOUT})
    # A window made by a test keeps its history in the build, not in the
    # home of whoever runs the tests.
    list(PREPEND T_ENVIRONMENT "XDG_STATE_HOME=${CMAKE_BINARY_DIR}/test-state")
    if(T_ENVIRONMENT)
      set_target_properties(${T_NAME} PROPERTIES
        CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${T_ENVIRONMENT}")
    endif()
    if(T_SERIAL)
      list(APPEND props RUN_SERIAL TRUE)
    endif()
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
    # Labels and resource locks are lists too: set them on every discovered
    # test from the generated list, after discovery.
    set(extra "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_props.cmake")
    file(WRITE "${extra}"
      "foreach(t IN LISTS ${T_NAME}_TESTS)\n"
      "  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${T_LABELS}\")\n")
    if(T_RESOURCE_LOCK)
      file(APPEND "${extra}"
        "  set_tests_properties(\"\${t}\" PROPERTIES RESOURCE_LOCK \"${T_RESOURCE_LOCK}\")\n")
    endif()
    file(APPEND "${extra}" "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${extra}")
  endif()
endfunction()

# Sources of one folder (not recursive): every .cpp except the other
# platform's files (*_win32.cpp on Linux, *_posix.cpp / *_qt.cpp on Windows).
function(klt_folder_sources out dir)
  file(GLOB all CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(result)
  foreach(f ${all})
    get_filename_component(n ${f} NAME_WE)
    if(WIN32 AND (n MATCHES "_posix$" OR n MATCHES "_qt$"))
      continue()
    endif()
    if(NOT WIN32 AND n MATCHES "_win32$")
      continue()
    endif()
    list(APPEND result ${f})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
