# Environment shared by every Wine run of the project (sourced).
: "${WINEPREFIX:=${KLT_BUILD_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build}/wineprefix}"
export WINEPREFIX
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono/Gecko installer prompts; a crash ends the process instead of starting winedbg.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
