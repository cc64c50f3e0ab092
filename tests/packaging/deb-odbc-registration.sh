#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR source-path=SCRIPTDIR/../../cmake
# The package's maintainer scripts register FreeTDS as the "SQL Server" ODBC
# driver only on the first install and only where no driver has that name, and
# a purge takes back only what they registered. Run from the extracted package
# against an odbcinst.ini in a scratch folder (ODBCSYSINI; DPKG_ROOT is the
# extracted tree, as dpkg would set it for an installation into another root),
# and, without ODBCSYSINI, against the root's own etc/odbcinst.ini. The
# system's ODBC set-up is never touched: odbcinst is reached through a guard
# that refuses any call whose ODBCSYSINI lies outside the scratch folder.
#   deb-odbc-registration.sh PACKAGE.deb
set -uo pipefail
deb=$1
source "$(dirname "$0")/package-test-lib.sh"

root=$scratch/root
control=$scratch/control
if ! dpkg-deb -x "$deb" "$root" || ! dpkg-deb -e "$deb" "$control"; then
  echo "FAIL: dpkg-deb can't extract $deb" >&2
  exit 1
fi
ours=$(sed -n 's/^Driver *= *//p' "$root/usr/share/kestrun-log-tool/odbcinst-sql-server.ini")
marker=$root/var/lib/kestrun-log-tool/registered-sql-server-driver
system_before=$(sha256sum /etc/odbcinst.ini 2>/dev/null)

# The guard in front of odbcinst, for the scripts and for this test alike.
real_odbcinst=$(command -v odbcinst) || { echo "FAIL: no odbcinst" >&2; exit 1; }
host_calls=$scratch/host-calls
mkdir -p "$scratch/bin"
cat >"$scratch/bin/odbcinst" <<GUARD
#!/bin/sh
case \${ODBCSYSINI:-} in
  '$scratch'/*) exec '$real_odbcinst' "\$@" ;;
esac
echo "odbcinst \$* with ODBCSYSINI='\${ODBCSYSINI:-}'" >>'$host_calls'
exit 1
GUARD
chmod +x "$scratch/bin/odbcinst"
export PATH=$scratch/bin:$PATH
no_host_calls() {
  [ ! -s "$host_calls" ] || fail "odbcinst reached the host's set-up: $(cat "$host_calls")"
  rm -f "$host_calls"
}

export ODBCSYSINI=$scratch/etc
unset ODBCINSTINI
export DPKG_ROOT=$root
mkdir -p "$ODBCSYSINI"

# Runs a maintainer script as dpkg does (script, then its arguments).
maint() {
  local script=$1
  shift
  "$control/$script" "$@" >"$scratch/maint.out" 2>&1 ||
    fail "$script $* answered $?: $(cat "$scratch/maint.out")"
}
# The Driver line of "SQL Server", empty when no driver has that name.
registered_driver() { odbcinst -q -d -n "SQL Server" 2>/dev/null | sed -n 's/^Driver *= *//p'; }
usage_count() { odbcinst -q -d -n "SQL Server" 2>/dev/null | sed -n 's/^UsageCount *= *//p'; }

echo "--- no driver named SQL Server: install registers FreeTDS, purge removes it"
: >"$ODBCSYSINI/odbcinst.ini"
maint postinst configure
[ "$(registered_driver)" = "$ours" ] || fail "after install SQL Server is '$(registered_driver)', not $ours"
[ -e "$marker" ] || fail "no marker after registering"
maint postinst configure 1.0.0 # an upgrade or a reconfigure
[ "$(usage_count)" = 1 ] || fail "registered again on the second configure (usage count $(usage_count))"
maint postrm remove
[ "$(registered_driver)" = "$ours" ] || fail "remove (not purge) dropped the registration"
maint postrm purge
[ -z "$(registered_driver)" ] || fail "purge left SQL Server registered as $(registered_driver)"
[ ! -e "$root/var/lib/kestrun-log-tool" ] || fail "purge left $root/var/lib/kestrun-log-tool"

echo "--- an administrator's own SQL Server driver: neither install nor purge touches it"
theirs='[SQL Server]
Description = the administrator'"'"'s driver
Driver = /opt/microsoft/msodbcsql18/lib64/libmsodbcsql-18.so
UsageCount = 1'
printf '%s\n' "$theirs" >"$ODBCSYSINI/odbcinst.ini"
maint postinst configure
[ "$(cat "$ODBCSYSINI/odbcinst.ini")" = "$theirs" ] || fail "install changed the administrator's driver"
[ ! -e "$marker" ] || fail "a marker although nothing was registered"
maint postrm purge
[ "$(cat "$ODBCSYSINI/odbcinst.ini")" = "$theirs" ] || fail "purge changed the administrator's driver"

echo "--- registered by the package, then pointed elsewhere by hand: purge leaves it"
: >"$ODBCSYSINI/odbcinst.ini"
maint postinst configure
sed -i 's|^Driver *=.*|Driver=/opt/other/libother.so|' "$ODBCSYSINI/odbcinst.ini"
maint postrm purge
[ "$(registered_driver)" = /opt/other/libother.so ] || fail "purge removed a driver it did not register"
[ ! -e "$marker" ] || fail "purge left the marker"

echo "--- registered by the package, then removed by hand: an upgrade leaves it removed"
: >"$ODBCSYSINI/odbcinst.ini"
maint postinst configure
odbcinst -u -d -n "SQL Server" >/dev/null
[ -z "$(registered_driver)" ] || fail "odbcinst -u left SQL Server registered"
maint postinst configure 1.0.0
[ -z "$(registered_driver)" ] || fail "the upgrade registered SQL Server again as $(registered_driver)"
maint postrm purge
[ -z "$(registered_driver)" ] || fail "purge registered SQL Server as $(registered_driver)"
[ ! -e "$marker" ] || fail "purge left the marker"
no_host_calls

echo "--- DPKG_ROOT without ODBCSYSINI: the root's etc/odbcinst.ini, not the host's"
unset ODBCSYSINI
mkdir -p "$root/etc"
: >"$root/etc/odbcinst.ini"
maint postinst configure
no_host_calls
in_root() { ODBCSYSINI=$root/etc "$@"; }
[ "$(in_root registered_driver)" = "$ours" ] ||
  fail "install into the root registered '$(in_root registered_driver)' there, not $ours"
maint postrm purge
no_host_calls
[ -z "$(in_root registered_driver)" ] || fail "purge left SQL Server registered in the root"
[ ! -e "$marker" ] || fail "purge left the marker"

[ "$(sha256sum /etc/odbcinst.ini 2>/dev/null)" = "$system_before" ] || fail "/etc/odbcinst.ini changed"
finish
