#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR source-path=SCRIPTDIR/../../cmake
# The Debian package's files, owners and modes, control fields, desktop entry,
# icons, manual pages, changelog and driver template, read from the .deb
# without installing it.
#   deb-contents.sh PACKAGE.deb VERSION GUIDE.md
set -uo pipefail
deb=$1
version=$2
guide=$3
source "$(dirname "$0")/package-test-lib.sh"

# Every file (not folder) the package installs, and nothing else.
expected_files() {
  cat <<'LIST'
usr/bin/kestrun-db-check
usr/bin/kestrun-log-tool
usr/share/applications/kestrun-log-tool.desktop
usr/share/doc/kestrun-log-tool/changelog.gz
usr/share/doc/kestrun-log-tool/copyright
usr/share/doc/kestrun-log-tool/examples/settings.ini
usr/share/doc/kestrun-log-tool/使用说明.md
usr/share/icons/hicolor/128x128/apps/kestrun-log-tool.png
usr/share/icons/hicolor/16x16/apps/kestrun-log-tool.png
usr/share/icons/hicolor/256x256/apps/kestrun-log-tool.png
usr/share/icons/hicolor/32x32/apps/kestrun-log-tool.png
usr/share/icons/hicolor/48x48/apps/kestrun-log-tool.png
usr/share/icons/hicolor/64x64/apps/kestrun-log-tool.png
usr/share/kestrun-log-tool/odbcinst-sql-server.ini
usr/share/man/man1/kestrun-db-check.1.gz
usr/share/man/man1/kestrun-log-tool.1.gz
usr/share/man/zh_CN/man1/kestrun-log-tool.1.gz
LIST
}

listing=$scratch/listing
dpkg-deb -c "$deb" >"$listing" || { echo "FAIL: dpkg-deb can't read $deb" >&2; exit 1; }
awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' "$listing" | LC_ALL=C sort >"$scratch/files"
expected_files | LC_ALL=C sort >"$scratch/expected"
diff -u "$scratch/expected" "$scratch/files" >&2 || fail "the package's files differ from the list (- expected, + found)"

# root owns everything; programs 0755, other files 0644, folders 0755.
while read -r mode owner _ _ _ path _; do
  [ "$owner" = root/root ] || fail "$path is owned by $owner"
  case $mode in
    d*) want=drwxr-xr-x ;;
    *) case $path in ./usr/bin/*) want=-rwxr-xr-x ;; *) want=-rw-r--r-- ;; esac ;;
  esac
  [ "$mode" = "$want" ] || fail "$path has mode $mode, not $want"
done <"$listing"

# Control fields: name, version, architecture; the libraries dpkg-shlibdeps
# found and the packages named by hand.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kestrun-log-tool ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = amd64 ] || fail "Architecture is '$(field Architecture)'"
depends=", $(field Depends),"
for p in tdsodbc unixodbc odbcinst fonts-noto-cjk fonts-arphic-uming libodbc2 libqt6widgets6 libc6; do
  [[ $depends == *", $p"[\ ,]* ]] || fail "Depends lacks $p: $depends"
done
dpkg-deb -e "$deb" "$scratch/control"
for script in postinst postrm; do
  [ -x "$scratch/control/$script" ] || fail "no executable $script"
done

root=$scratch/root
dpkg-deb -x "$deb" "$root"

# The menu entry: valid, starting a program the package installs, with its icon
# in every size of the hicolor theme.
desktop=$root/usr/share/applications/kestrun-log-tool.desktop
desktop-file-validate "$desktop" >&2 || fail "desktop-file-validate rejects the desktop entry"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ -x "$root/usr/bin/$(entry Exec)" ] || fail "Exec=$(entry Exec) is not a program of the package"
[[ $(entry Name) == *日志* ]] || fail "Name is not the Chinese name: '$(entry Name)'"
for size in 16 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x$size/apps/$(entry Icon).png
  file -b "$icon" | grep -q "^PNG image data, $size x $size," ||
    fail "$icon is not a $size x $size PNG: $(file -b "$icon")"
done

# The guide is the source tree's.
cmp -s "$guide" "$root/usr/share/doc/kestrun-log-tool/使用说明.md" ||
  fail "usr/share/doc/kestrun-log-tool/使用说明.md is not $guide"

# The Chinese manual page names every file, folder, variable and setting the
# English one names.
# shellcheck disable=SC2016 # $XDG_CONFIG_HOME is text to find, not to expand
man_words() {
  zcat "$1" | sed 's/\\-/-/g' |
    grep -oE '(\$XDG_CONFIG_HOME|~/\.config|/usr/share/doc)/[^ ]*[^ .,)]|[A-Z][A-Z_]+_[A-Z_]+|\b(supportPhoneNumber|driveT|driveU|DbServerIp)\b' |
    LC_ALL=C sort -u
}
man_en=$root/usr/share/man/man1/kestrun-log-tool.1.gz
man_zh=$root/usr/share/man/zh_CN/man1/kestrun-log-tool.1.gz
man_words "$man_en" >"$scratch/man-en"
[ "$(wc -l <"$scratch/man-en")" -ge 5 ] || fail "found too few names in $man_en: $(cat "$scratch/man-en")"
man_words "$man_zh" | LC_ALL=C comm -23 "$scratch/man-en" - >"$scratch/man-missing"
[ ! -s "$scratch/man-missing" ] ||
  fail "the Chinese manual page lacks what the English one names: $(cat "$scratch/man-missing")"
zcat "$man_zh" | grep -q '^\.SH 文件$' || fail "the Chinese manual page has no section 文件"

# The changelog's newest entry is this version.
top=$(zcat "$root/usr/share/doc/kestrun-log-tool/changelog.gz" | head -n1)
[[ $top == "kestrun-log-tool ($version) "* ]] || fail "changelog starts with '$top'"

# The driver registration names the library where Debian's tdsodbc puts it.
driver=$(sed -n 's/^Driver *= *//p' "$root/usr/share/kestrun-log-tool/odbcinst-sql-server.ini")
[ "$(head -n1 "$root/usr/share/kestrun-log-tool/odbcinst-sql-server.ini")" = "[SQL Server]" ] ||
  fail "the driver template does not register [SQL Server]"
dpkg -L tdsodbc | grep -qx "$driver" || fail "Driver = $driver is not a file of the tdsodbc package"

finish
