#!/usr/bin/env bash
# The real game under X: its start-up lines in order, the menu on screen, and START (Escape) on the main
# page ends it with the closing lines and status 0. Run from the directory holding gfx/ and levels/.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_start_xvfb

# -fullscreen and any other argument change nothing.
e2e_start_game "$PWD" -fullscreen --something-else
e2e_wait_line "main: calling MainMenu()"
e2e_wait_line "MainMenu: returned from display_AddFill"
e2e_lines_in_order "$E2E_OUT" \
    "Calling GP2Xscreen=SDL_SetVideoMode()" \
    "screen and GP2Xscreen all set up" \
    "Calling SDL_WM_SetCaption" \
    "calling SDL_EnableUNICODE" \
    "returing from display_InitSDL" \
    "main: calling SDL_CreateMutex" \
    "main: entering while(quit_game==0)" \
    "main: calling SDL_ShowCursor(1)" \
    "main: calling MainMenu()" \
    "in MainMenu" \
    "MainMenu: calling utils_GetRandom" \
    "MainMenu: in if (!menu_deja_affiche)" \
    "MainMenu: returned from display_AddFill"

# The window fills the 320 × 240 screen and shows a picture, not a blank.
e2e_wait_menu_page
e2e_screenshot "$E2E_TMP/menu.png"
colours=$(e2e_colours "$E2E_TMP/menu.png")
[ "$colours" -ge 64 ] || e2e_fail "the menu shows only $colours colours"

e2e_quit_from_menu "START"
e2e_lines_in_order "$E2E_OUT" \
    "main: returned from MainMenu()" \
    "See you soon :-)" \
    "MyAtExit: entered"
[ "$(tail -n 1 "$E2E_OUT")" = "MyAtExit: entered" ] || e2e_fail "MyAtExit is not the last line"
if grep -q "frame rate" "$E2E_OUT"; then
    e2e_fail "frame-rate lines without a match"
fi
echo "PASS"
