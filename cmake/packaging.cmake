# Release packages (scripts/package.sh runs CPack in two build trees):
#   windows preset: kestrun-log-tool-<version>-win64.zip, one folder holding the
#     two programs, the settings template, the operator guide as plain text and
#     SHA256SUMS;
#   package preset: the Debian package kestrun-log-tool_<version>_amd64.deb.
# Each build tree installs what its platform's package holds; nothing else has
# install rules. Installing builds nothing (CMAKE_SKIP_INSTALL_ALL_DEPENDENCY):
# the package script builds the two programs first, not every test.

set(KLT_PACKAGE_NAME kestrun-log-tool)
set(KLT_ZIP_NAME ${KLT_PACKAGE_NAME}-${PROJECT_VERSION}-win64)
set(KLT_DEB_FILE ${KLT_PACKAGE_NAME}_${PROJECT_VERSION}_amd64.deb)
set(KLT_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(KLT_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(KLT_GUIDE ${PROJECT_SOURCE_DIR}/docs/使用说明.md)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# Copies a UTF-8 text file for Notepad: byte-order mark, CR LF line ends
# (Notepad before Windows 10 1809 shows a file with bare LF as one line).
function(klt_notepad_text source target)
  file(READ ${source} content)
  string(REPLACE "\r\n" "\n" content "${content}")
  string(REPLACE "\n" "\r\n" content "${content}")
  string(ASCII 239 187 191 bom)
  file(WRITE ${target} "${bom}${content}")
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()

# The operator guide as plain text for Notepad (packaging/windows/guide-to-text.cmake
# lays the Markdown out), then as klt_notepad_text writes it.
function(klt_notepad_guide source target)
  set(converter ${KLT_PACKAGING_DIR}/windows/guide-to-text.cmake)
  execute_process(COMMAND ${CMAKE_COMMAND} -DKLT_GUIDE_IN=${source}
                          -DKLT_GUIDE_OUT=${KLT_PACKAGING_OUT}/guide.txt -P ${converter}
                  COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${source} ${converter})
  klt_notepad_text(${KLT_PACKAGING_OUT}/guide.txt ${target})
endfunction()

# Compresses a file without its name or time stamp, as Debian's tools do.
function(klt_gzip source target)
  execute_process(COMMAND gzip -9nc ${source} OUTPUT_FILE ${target} COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()

# Installs programs stripped as Debian's dh_strip does it (no symbols, no
# .comment or .note section), by CPack as by a `cmake --install`.
function(klt_install_programs destination)
  install(TARGETS ${ARGN} RUNTIME DESTINATION ${destination})
  foreach(program IN LISTS ARGN)
    install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
      --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${program}>\"
      COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
endfunction()

if(WIN32)
  klt_notepad_text(${KLT_PACKAGING_DIR}/windows/kestrun-log-tool.ini
                   ${KLT_PACKAGING_OUT}/kestrun-log-tool.ini)
  klt_notepad_guide(${KLT_GUIDE} ${KLT_PACKAGING_OUT}/使用说明.txt)
  klt_install_programs(. kestrun-log-tool kestrun-db-check)
  install(FILES ${KLT_PACKAGING_OUT}/kestrun-log-tool.ini ${KLT_PACKAGING_OUT}/使用说明.txt
          DESTINATION .)
  # Last: the checksums of everything installed before, as `sha256sum -c`
  # reads them (and Notepad shows them: CR LF).
  install(CODE [[
    set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    file(GLOB names RELATIVE "${folder}" "${folder}/*")
    list(REMOVE_ITEM names SHA256SUMS)
    list(SORT names)
    set(sums "")
    foreach(name IN LISTS names)
      file(SHA256 "${folder}/${name}" hash)
      string(APPEND sums "${hash}  ${name}\r\n")
    endforeach()
    file(WRITE "${folder}/SHA256SUMS" "${sums}")
  ]])

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${KLT_ZIP_NAME})
else()
  # The driver path as Debian's tdsodbc installs it on the build's architecture.
  set(KLT_DEB_FREETDS_DRIVER /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/odbc/libtdsodbc.so)
  configure_file(${KLT_PACKAGING_DIR}/linux/odbcinst-sql-server.ini.in
                 ${KLT_PACKAGING_OUT}/odbcinst-sql-server.ini @ONLY)
  configure_file(${KLT_PACKAGING_DIR}/linux/postrm.in ${KLT_PACKAGING_OUT}/postrm @ONLY)

  # The changelog's newest entry names the version being packaged.
  file(STRINGS ${KLT_PACKAGING_DIR}/linux/changelog changelog_top LIMIT_COUNT 1)
  if(NOT changelog_top MATCHES "^${KLT_PACKAGE_NAME} \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/linux/changelog: the first entry must be version "
                        "${PROJECT_VERSION} (the project's), not: ${changelog_top}")
  endif()
  klt_gzip(${KLT_PACKAGING_DIR}/linux/changelog ${KLT_PACKAGING_OUT}/changelog.gz)
  foreach(program kestrun-log-tool kestrun-db-check)
    klt_gzip(${KLT_PACKAGING_DIR}/linux/man/${program}.1 ${KLT_PACKAGING_OUT}/${program}.1.gz)
  endforeach()
  # The operator's manual page in Chinese too, for a zh_CN locale.
  file(MAKE_DIRECTORY ${KLT_PACKAGING_OUT}/zh_CN)
  klt_gzip(${KLT_PACKAGING_DIR}/linux/man/zh_CN/kestrun-log-tool.1
           ${KLT_PACKAGING_OUT}/zh_CN/kestrun-log-tool.1.gz)

  include(GNUInstallDirs)
  set(doc ${CMAKE_INSTALL_DATADIR}/doc/${KLT_PACKAGE_NAME})
  klt_install_programs(${CMAKE_INSTALL_BINDIR} kestrun-log-tool kestrun-db-check)
  install(FILES ${KLT_PACKAGING_OUT}/kestrun-log-tool.1.gz ${KLT_PACKAGING_OUT}/kestrun-db-check.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${KLT_PACKAGING_OUT}/zh_CN/kestrun-log-tool.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/zh_CN/man1)
  install(FILES ${KLT_PACKAGING_DIR}/linux/kestrun-log-tool.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${KLT_PACKAGING_DIR}/linux/icons/kestrun-log-tool-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME kestrun-log-tool.png)
  endforeach()
  install(FILES ${KLT_PACKAGING_DIR}/linux/copyright ${KLT_PACKAGING_OUT}/changelog.gz
          DESTINATION ${doc})
  install(FILES ${KLT_GUIDE} DESTINATION ${doc})
  install(FILES ${KLT_PACKAGING_DIR}/linux/settings.ini DESTINATION ${doc}/examples)
  install(FILES ${KLT_PACKAGING_OUT}/odbcinst-sql-server.ini
          DESTINATION ${CMAKE_INSTALL_DATADIR}/${KLT_PACKAGE_NAME})

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME ${KLT_DEB_FILE})
  set(CPACK_DEBIAN_PACKAGE_NAME ${KLT_PACKAGE_NAME})
  set(CPACK_DEBIAN_PACKAGE_SECTION database)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The libraries the programs link (dpkg-shlibdeps), the driver and its
  # manager, odbcinst for the maintainer scripts, and the window's fonts: UMing
  # has the proportions the list's layout is made for, Noto CJK is the fallback.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "tdsodbc, unixodbc, odbcinst, fonts-arphic-uming, fonts-noto-cjk")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${KLT_PACKAGING_DIR}/linux/postinst
                                        ${KLT_PACKAGING_OUT}/postrm)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()

set(CPACK_PACKAGE_NAME ${KLT_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR Tavrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# A placeholder address (.invalid), as in packaging/linux/changelog and
# copyright: the maintainer's own goes in all three.
set(CPACK_PACKAGE_CONTACT "Tavrel <support@tavrel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shrinks the transaction log of the Maroveldb database")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Kestrun log tool, for the operators of the parking-management web\n"
  "application. A window finds the database server in the application's\n"
  "web.config, lists the sizes of the Maroveldb data and log files and, on\n"
  "request, shrinks the log: simple recovery, DBCC SHRINKFILE, full recovery\n"
  "again.\n"
  "\n"
  "kestrun-db-check proves on a test server that the database access behaves\n"
  "as the tool needs. The operator guide is in Chinese.")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/cpack)
include(CPack)

# The package tests (label "package") need the packages that scripts/package.sh
# makes; the package preset registers them, the Windows build makes their
# settings check.
option(KLT_PACKAGE_TESTS "Register the tests of the release packages" OFF)
add_subdirectory(${PROJECT_SOURCE_DIR}/tests/packaging ${CMAKE_BINARY_DIR}/tests/packaging)
