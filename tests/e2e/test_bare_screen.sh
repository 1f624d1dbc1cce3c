#!/usr/bin/env bash
# Full screen on X servers without a window manager (a kiosk, a plain xinit session), 640x480 and
# 1280x960: nothing makes a window full screen there, so the game opens a window of the largest whole
# scale that fits the screen, which SDL centres. The whole menu shows (the title and both buttons), in
# the middle of the screen, every game pixel a square of one colour; F11 twice leaves it so.
# Set E2E_SHOTS to a directory to keep the screenshots.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
shots="${E2E_SHOTS:-$E2E_TMP}"

# Game pixels: the title, and the main page's two buttons.
title=150x36+85+4
buttons=(75x75+75+82 75x75+170+82)

# expect_whole_menu NAME: the menu page, screenshot into $shots/NAME.png, lies whole where the largest
# whole scale puts it on the screen, its title and buttons drawn and its pixels crisp.
expect_whole_menu()
{
    # Where the picture belongs, from the screen's size alone (not from the window, which the test checks).
    local scale=$((E2E_SCREEN_W / 320 < E2E_SCREEN_H / 240 ? E2E_SCREEN_W / 320 : E2E_SCREEN_H / 240))
    E2E_WIN_W=$((320 * scale)) E2E_WIN_H=$((240 * scale))
    E2E_WIN_X=$(((E2E_SCREEN_W - E2E_WIN_W) / 2)) E2E_WIN_Y=$(((E2E_SCREEN_H - E2E_WIN_H) / 2))
    e2e_wait_menu_page
    cp "$E2E_TMP/page.png" "$shots/$1.png"
    local area changed
    for area in "$title" "${buttons[@]}"; do
        changed=$(e2e_changed_pixels "$E2E_TMP/menu_background.png" "$shots/$1.png" "$area")
        [ "$changed" -ge 1500 ] || e2e_fail "$1: only $changed pixels of $area drawn over the background"
    done
    # Crisp: the picture at its scale is made of scale x scale squares, so sampling it down to 320 x 240
    # and up again changes nothing.
    local geometry="${E2E_WIN_W}x$E2E_WIN_H+$E2E_WIN_X+$E2E_WIN_Y"
    convert x:root -crop "$geometry" +repage "$E2E_TMP/scaled.png" || e2e_fail "screenshot failed"
    convert "$E2E_TMP/scaled.png" -sample 320x240! -sample "${E2E_WIN_W}x$E2E_WIN_H!" "$E2E_TMP/squares.png"
    changed=$(compare -metric AE "$E2E_TMP/scaled.png" "$E2E_TMP/squares.png" null: 2>&1)
    [ "$changed" -eq 0 ] || e2e_fail "$1: $changed screen pixels are not squares of the scale $scale"
    # The game's window covers the picture and no more.
    local expected="$geometry"
    e2e_find_window
    [ "${E2E_WIN_W}x$E2E_WIN_H+$E2E_WIN_X+$E2E_WIN_Y" = "$expected" ] ||
        e2e_fail "$1: the window is ${E2E_WIN_W}x$E2E_WIN_H+$E2E_WIN_X+$E2E_WIN_Y, not $expected"
    echo "$1: the whole menu at scale $scale in $expected"
}

# check_screen WIDTH HEIGHT: the game on a bare server of that size, F11 twice, then START to quit.
check_screen()
{
    e2e_start_game_at_menu "$PWD"
    expect_whole_menu "bare_$1x$2"
    grep -qxF "No window manager makes windows full screen here: a window of scale $(($1 / 320))" "$E2E_OUT" ||
        e2e_fail "no line saying which window the game opened on the bare $1x$2 screen"
    local press
    for press in 1 2; do
        xdotool key F11
        e2e_wait_line_count "display_ToggleFullScreen: no window manager, the window stays" "$press"
        expect_whole_menu "bare_$1x$2_f11_$press"
    done
    e2e_quit_from_menu "bare $1x$2"
}

e2e_start_bare_xvfb 640 480
check_screen 640 480

e2e_another_xvfb 1280 960
export DISPLAY="$E2E_OTHER_DISPLAY" E2E_SCREEN_W=1280 E2E_SCREEN_H=960
check_screen 1280 960
echo "PASS"
