#!/usr/bin/env bash
# Builds the release packages into build/packages, at the project's version
# (project(... VERSION) in CMakeLists.txt):
#   kestrun-log-tool-<version>-win64.zip   Windows: the programs, the settings
#                                          template, the guide, SHA256SUMS
#   kestrun-log-tool_<version>_amd64.deb   Debian: the programs, menu entry and
#                                          icons, guide, FreeTDS registration
# The windows preset's build tree makes the zip and the package preset's (a
# release build with Debian's hardening flags) the .deb. Only the programs the
# packages hold are built, and a tree that is already up to date (as after
# scripts/test.sh's windows stage) is reused as it is.
# Environment: KLT_JOBS (2).
set -euo pipefail
# File names are UTF-8 (使用说明.txt): under the C locale CPack's zip can't
# lstat them.
export LC_ALL=C.UTF-8
cd "$(dirname "$0")/.."
out=build/packages
jobs=${KLT_JOBS:-2}
programs=(kestrun-log-tool kestrun-db-check)

rm -rf "$out"
mkdir -p "$out"
for preset in windows package; do
  echo "=== package: ${preset} build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" --target "${programs[@]}"
  rm -rf "build/$preset/cpack"
  cpack --config "build/$preset/CPackConfig.cmake" | grep -v '^CPack: -\? *Install'
  find "build/$preset/cpack" -maxdepth 1 -type f \( -name '*.zip' -o -name '*.deb' \) \
    -exec cp {} "$out/" \;
done

echo "=== package: build/packages"
(cd "$out" && ls -l -- * && sha256sum -- *)
