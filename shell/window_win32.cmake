# The Windows program: wWinMain entry (main_win32.cpp) instead of main.cpp,
# resources (icon 100, manifest, version information), GUI subsystem, and a
# statically linked runtime so the .exe needs nothing beside system DLLs.
enable_language(RC)

target_link_libraries(klt_shell PUBLIC comctl32 ole32 oleaut32 uuid gdi32 user32 advapi32)

# Icon and manifest are linked into the window tests too: the form loads
# icon 100 from its own module, and the manifest selects common controls 6.
add_library(klt_resources OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/resources/kestrun-log-tool.rc)
target_include_directories(klt_resources PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/resources)
target_compile_definitions(klt_resources PRIVATE
  KLT_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  KLT_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  KLT_VERSION_PATCH=${PROJECT_VERSION_PATCH})
set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/resources/kestrun-log-tool.rc APPEND PROPERTY
  OBJECT_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/kestrun-log-tool.ico
                 ${CMAKE_CURRENT_SOURCE_DIR}/resources/kestrun-log-tool.manifest)

add_executable(kestrun-log-tool ${CMAKE_CURRENT_SOURCE_DIR}/main_win32.cpp
                                $<TARGET_OBJECTS:klt_resources>)
target_link_libraries(kestrun-log-tool PRIVATE klt_shell project_warnings)
target_link_options(kestrun-log-tool PRIVATE
  -static -static-libgcc -static-libstdc++ -mwindows -municode)
