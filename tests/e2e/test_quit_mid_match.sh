#!/usr/bin/env bash
# On a desktop the mouse works the menu (it moves the pointer, a left click presses), and a request to
# terminate — what closing the window sends too — ends the game in the middle of a match with the
# closing lines and status 0. Run from the directory holding gfx/ and levels/.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_start_xvfb
e2e_start_game "$PWD"
e2e_wait_line "MainMenu: returned from display_AddFill"

# e2e_click X Y WHAT COMMAND…: on the settled menu page, a left click at a real-screen pixel, the button
# held until COMMAND succeeds.
e2e_click()
{
    local x="$1" y="$2" what="$3"
    shift 3
    xdotool mousemove "$x" "$y"
    e2e_wait_menu_page
    cp "$E2E_TMP/page.png" "$E2E_TMP/page_before.png"
    xdotool mousedown 1
    e2e_wait_until "$what" "$E2E_PATIENCE" "$@"
    xdotool mouseup 1
}
# SINGLE PLAYER, then CLASSIC ADVENTURE; a shot fired in level 1.
e2e_click 110 120 "the one-player page" \
    e2e_shot_differs "$E2E_TMP/page_before.png" "$E2E_TMP/page_after.png" "$E2E_MENU_BUTTONS" 1000
e2e_click 60 120 "a match" e2e_printed "main: returned from MainMenu()" 1
e2e_wait_changed "$E2E_TMP/page_before.png" "$E2E_TMP/level.png" 320x240+0+0 30000 "the level on the screen"
e2e_hold_until space "a shot in the rows" \
    e2e_shot_differs "$E2E_TMP/level.png" "$E2E_TMP/shot.png" 128x112+96+20 100

kill -TERM "$E2E_GAME_PID"
e2e_wait_exit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_lines_in_order "$E2E_OUT" \
    "main: returned from MainMenu()" \
    "See you soon :-)" \
    "MyAtExit: entered"
echo "PASS"
