#!/usr/bin/env bash
# The Debian package that cpack makes from the build directory: it depends on sdl12-compat and never on
# classic SDL 1.2, carries its copyright file, changelog and manual page, passes lintian, and its menu
# entry is valid. As root on a machine without zorbix installed, apt installs it for real (bringing from
# the archive whatever library is missing, removing nothing), the installed game loads sdl12-compat's
# libSDL-1.2.so.0, and started as the menu starts it on a 1280x960 desktop it fills the screen with its
# picture and F11 gives a window of three times its size; then the package and whatever apt brought for
# it are removed again. Otherwise the package is unpacked into a scratch root and checked from there.
# Set E2E_SHOTS to a directory to keep the screenshots.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
build_dir="$(dirname "$E2E_GAME")"
shots="${E2E_SHOTS:-$E2E_TMP}"

cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$E2E_TMP/package" >"$E2E_TMP/cpack.log" 2>&1 ||
    e2e_fail "cpack failed: $(cat "$E2E_TMP/cpack.log")"
deb=$(ls "$E2E_TMP"/package/zorbix_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || e2e_fail "cpack made no .deb: $(cat "$E2E_TMP/cpack.log")"

# Depends, one package name a line, without versions; alternatives count as named.
depends=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/[[:space:]]//g; /^$/d')
for package in libsdl1.2-compat-shim libsdl1.2-compat libsdl-image1.2 libsdl-mixer1.2 libc6; do
    grep -qxF "$package" <<<"$depends" ||
        e2e_fail "the package does not depend on $package: '$(dpkg-deb -f "$deb" Depends)'"
done
duplicated=$(sort <<<"$depends" | uniq -d | tr '\n' ' ')
[ -z "$duplicated" ] || e2e_fail "the package names ${duplicated}twice: '$(dpkg-deb -f "$deb" Depends)'"
! grep -qxF libsdl1.2debian <<<"$depends" ||
    e2e_fail "the package lets apt choose classic SDL 1.2: '$(dpkg-deb -f "$deb" Depends)'"

# The documents Debian asks for, as lintian checks them too.
unpacked="$E2E_TMP/unpacked"
dpkg-deb -x "$deb" "$unpacked"
doc="$unpacked/usr/share/doc/zorbix"
head -n 1 "$doc/copyright" 2>/dev/null |
    grep -qxF "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
    e2e_fail "no machine-readable copyright file in the package"
version=$(dpkg-deb -f "$deb" Version)
gzip -dc "$doc/changelog.gz" 2>/dev/null | head -n 1 | grep -q "^zorbix ($version) " ||
    e2e_fail "the changelog does not begin with version $version"
gzip -t "$unpacked/usr/share/man/man6/zorbix.6.gz" 2>/dev/null || e2e_fail "no manual page in the package"
if command -v lintian >/dev/null; then
    lintian --fail-on error,warning "$deb" >"$E2E_TMP/lintian.log" 2>&1 ||
        e2e_fail "lintian: $(cat "$E2E_TMP/lintian.log")"
fi

root=""
installed=0
brought=""
if [ "$(id -u)" -eq 0 ] && ! dpkg-query -W zorbix >/dev/null 2>&1; then
    apt_options=(-y -q -o DPkg::Lock::Timeout=120)
    install_options=(--no-remove --no-install-recommends "${apt_options[@]}")
    # What apt would bring along: libraries only, never classic SDL.
    apt-get install -s "${install_options[@]}" "$deb" >"$E2E_TMP/apt.log" 2>&1 ||
        e2e_fail "apt cannot install the package: $(cat "$E2E_TMP/apt.log")"
    brought=$(sed -n 's/^Inst \([^ ]*\) .*/\1/p' "$E2E_TMP/apt.log" | grep -vx zorbix | tr '\n' ' ')
    case " $brought " in
        *" libsdl1.2debian "*) e2e_fail "apt would install classic SDL 1.2 for the package: $brought" ;;
    esac
    trap 'apt-get purge "${apt_options[@]}" zorbix $brought >/dev/null 2>&1; e2e_cleanup' EXIT
    DEBIAN_FRONTEND=noninteractive apt-get install "${install_options[@]}" "$deb" >"$E2E_TMP/apt.log" 2>&1 ||
        e2e_fail "apt-get install failed: $(cat "$E2E_TMP/apt.log")"
    installed=1
    [ -z "$brought" ] || echo "apt brought along: $brought"
else
    root="$unpacked"
fi

entry="$root/usr/share/applications/zorbix.desktop"
[ -f "$entry" ] || e2e_fail "no menu entry in the package"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || e2e_fail "the menu entry is not valid"
fi
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -f "$root/usr/share/icons/hicolor/256x256/apps/$icon.png" ] || e2e_fail "no icon '$icon' in the package"
command=$(sed -n 's/^Exec=//p' "$entry")
game="$root/usr/games/$command"
[ -x "$game" ] || e2e_fail "the menu entry runs '$command', which is not in /usr/games"

# The SDL 1.2 the dynamic linker gives the game, followed to its file, and the package that owns it.
sdl=$(ldd "$game" | awk '$1 == "libSDL-1.2.so.0" { print $3 }')
[ -n "$sdl" ] || e2e_fail "the game does not load libSDL-1.2.so.0: $(ldd "$game")"
sdl_file=$(realpath "$sdl")
sdl_package=$(dpkg -S "$sdl_file" 2>/dev/null | cut -d: -f1)
echo "libSDL-1.2.so.0: $sdl_file, from ${sdl_package:-no package}"
[ "$sdl_package" = libsdl1.2-compat ] || e2e_fail "the game loads $sdl_file, not sdl12-compat's"

# Started as the menu would start it, from the home directory, on a desktop four times the game's size.
mkdir "$E2E_TMP/home"
E2E_GAME="$game"
e2e_start_xvfb 1280 960
e2e_start_game "$E2E_TMP/home"
e2e_wait_line "MainMenu: returned from display_AddFill"
grep -qxF "main: game data in $root/usr/share/zorbix" "$E2E_OUT" || e2e_fail "data not from the package"

# Full screen, the picture scaled to the whole screen: the quarters away from the top left corner, where
# an unscaled 320x240 picture would sit, are painted too. Screenshots are taken until they are.
e2e_find_window
[ "$E2E_WIN_W" -eq 1280 ] && [ "$E2E_WIN_H" -eq 960 ] ||
    e2e_fail "full screen is a ${E2E_WIN_W}x$E2E_WIN_H window on the 1280x960 screen"
# scaled: the three quarters are painted.
scaled()
{
    e2e_screenshot "$shots/package_full_screen.png"
    local quarter
    for quarter in 640x480+640+0 640x480+0+480 640x480+640+480; do
        [ "$(e2e_colours "$shots/package_full_screen.png" "$quarter")" -gt 16 ] || return 1
    done
}
e2e_wait_until "the game's picture scaled to the 1280x960 screen" "$E2E_PATIENCE" scaled
echo "full screen: the picture fills the 1280x960 screen"

# F11: a window of the largest whole scale that fits the desktop, 3 here (960x720).
xdotool key F11
# The window manager sizes the window first and places it after: the size alone can be read while the
# window still stands where it was, and the screenshots would then crop the wrong part of the screen.
# The window is taken once two readings a moment apart agree on its size and its place.
window_is()
{
    e2e_find_window
    local first="$E2E_WIN_X $E2E_WIN_Y $E2E_WIN_W $E2E_WIN_H"
    sleep 0.3
    e2e_find_window
    [ "$E2E_WIN_W" -eq 960 ] && [ "$E2E_WIN_H" -eq 720 ] &&
        [ "$first" = "$E2E_WIN_X $E2E_WIN_Y $E2E_WIN_W $E2E_WIN_H" ]
}
e2e_wait_until "F11 to give a 960x720 window (${E2E_WIN_W}x$E2E_WIN_H)" "$E2E_PATIENCE" window_is
echo "F11: a 960x720 window"
e2e_quit_from_menu "installed package"

if [ "$installed" -eq 1 ]; then
    apt-get purge "${apt_options[@]}" zorbix $brought >"$E2E_TMP/apt.log" 2>&1 ||
        e2e_fail "removing the package failed: $(cat "$E2E_TMP/apt.log")"
    trap e2e_cleanup EXIT
    for path in /usr/games/zorbix /usr/share/zorbix /usr/share/doc/zorbix; do
        [ ! -e "$path" ] || e2e_fail "removing the package left $path behind"
    done
fi
echo "PASS"
