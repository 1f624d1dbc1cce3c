#!/usr/bin/env bash
# The Debian package that cpack makes from the build directory: it declares the libraries' packages,
# its menu entry is valid, and once installed the command of its menu entry reaches the game's menu.
# As root on a machine without zorbix installed the package is installed for real with dpkg -i and
# removed again with dpkg -r; otherwise it is unpacked into a scratch root.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
build_dir="$(dirname "$E2E_GAME")"

cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$E2E_TMP/package" >"$E2E_TMP/cpack.log" 2>&1 ||
    e2e_fail "cpack failed: $(cat "$E2E_TMP/cpack.log")"
deb=$(ls "$E2E_TMP"/package/zorbix_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || e2e_fail "cpack made no .deb: $(cat "$E2E_TMP/cpack.log")"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl1.2 libsdl-image1.2 libc6; do
    case "$depends" in
        *"$library"*) ;;
        *) e2e_fail "the package does not depend on $library: '$depends'" ;;
    esac
done

root=""
installed=0
if [ "$(id -u)" -eq 0 ] && ! dpkg-query -W zorbix >/dev/null 2>&1; then
    dpkg -i "$deb" >"$E2E_TMP/dpkg.log" 2>&1 || e2e_fail "dpkg -i failed: $(cat "$E2E_TMP/dpkg.log")"
    installed=1
    trap 'dpkg -r zorbix >/dev/null 2>&1; e2e_cleanup' EXIT
else
    root="$E2E_TMP/root"
    dpkg-deb -x "$deb" "$root"
fi

entry="$root/usr/share/applications/zorbix.desktop"
[ -f "$entry" ] || e2e_fail "no menu entry in the package"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || e2e_fail "the menu entry is not valid"
fi
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -f "$root/usr/share/icons/hicolor/256x256/apps/$icon.png" ] || e2e_fail "no icon '$icon' in the package"
command=$(sed -n 's/^Exec=//p' "$entry")
[ -x "$root/usr/bin/$command" ] || e2e_fail "the menu entry runs '$command', which is not in /usr/bin"

# Started as the menu would start it, from the home directory.
mkdir "$E2E_TMP/home"
E2E_GAME="$root/usr/bin/$command"
e2e_start_xvfb
e2e_start_game "$E2E_TMP/home"
e2e_wait_line "MainMenu: returned from display_AddFill" 30
grep -qxF "main: game data in $root/usr/share/zorbix" "$E2E_OUT" || e2e_fail "data not from the package"
e2e_quit_from_menu "installed package"

if [ "$installed" -eq 1 ]; then
    dpkg -r zorbix >"$E2E_TMP/dpkg.log" 2>&1 || e2e_fail "dpkg -r failed: $(cat "$E2E_TMP/dpkg.log")"
    [ ! -e /usr/bin/zorbix ] && [ ! -e /usr/share/zorbix ] || e2e_fail "dpkg -r left files behind"
fi
echo "PASS"
