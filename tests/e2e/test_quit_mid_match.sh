#!/usr/bin/env bash
# On a desktop the mouse works the menu (it moves the pointer, a left click presses), and a request to
# terminate — what closing the window sends too — ends the game in the middle of a match with the
# closing lines and status 0. Run from the directory holding gfx/ and levels/.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_start_xvfb
e2e_start_game "$PWD"
e2e_wait_line "MainMenu: returned from display_AddFill" 60

# e2e_click X Y: a left click at a real-screen pixel, held long enough for a menu pass to see it.
e2e_click()
{
    xdotool mousemove "$1" "$2"
    sleep 0.3
    xdotool mousedown 1
    sleep 0.2
    xdotool mouseup 1
    sleep 0.3
}
e2e_click 110 120  # SINGLE PLAYER
e2e_click 60 120   # CLASSIC ADVENTURE
e2e_wait_line "main: returned from MainMenu()" 10
sleep 1
e2e_press space
sleep 0.5

kill -TERM "$E2E_GAME_PID"
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_lines_in_order "$E2E_OUT" \
    "main: returned from MainMenu()" \
    "See you soon :-)" \
    "MyAtExit: entered"
echo "PASS"
