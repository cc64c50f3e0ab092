# Registers the FreeTDS ODBC driver as "SQL Server" in a project-local odbcinst.ini, so
# tests reach it through unixODBC with ODBCSYSINI=${KLT_ODBCSYSINI_DIR} and never touch the
# system-wide registration. "Another Driver" stands for any driver that is not FreeTDS.
find_file(KLT_FREETDS_ODBC_DRIVER libtdsodbc.so
  PATHS /usr/lib/x86_64-linux-gnu/odbc /usr/lib/aarch64-linux-gnu/odbc /usr/lib/odbc
        /usr/local/lib/odbc /usr/lib64 /usr/local/lib
  NO_DEFAULT_PATH)
if(NOT KLT_FREETDS_ODBC_DRIVER)
  message(FATAL_ERROR
    "The FreeTDS ODBC driver (libtdsodbc.so) was not found; the database tests need it. "
    "Install the Debian package tdsodbc (scripts/setup.sh does).")
endif()

set(KLT_ODBCSYSINI_DIR ${CMAKE_BINARY_DIR}/odbc CACHE INTERNAL
    "Folder holding the project-local odbcinst.ini and odbc.ini")
file(MAKE_DIRECTORY ${KLT_ODBCSYSINI_DIR})
file(CONFIGURE OUTPUT ${KLT_ODBCSYSINI_DIR}/odbcinst.ini CONTENT
"[SQL Server]
Description = FreeTDS ODBC driver, for the database tests
Driver = ${KLT_FREETDS_ODBC_DRIVER}
UsageCount = 1

[Another Driver]
Description = not FreeTDS and never loaded: the tests ask the driver manager about it
Driver = /nonexistent/libanother-odbc.so
UsageCount = 1
")
file(CONFIGURE OUTPUT ${KLT_ODBCSYSINI_DIR}/odbc.ini CONTENT "")
