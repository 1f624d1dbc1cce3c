# The game on a player's desktop, sourced by test_desktop_*.sh with the screen's width and height:
# full screen on a larger screen under openbox, the picture scaled and centred. The arrow keys and then
# the mouse bring the pointer onto SINGLE PLAYER and CLASSIC ADVENTURE and a level starts; the mouse
# cursor stays where it was put; Alt+Enter in a level gives a window of the largest integer scale with
# the level's picture whole, the menu works in the window, and F11 goes back to full screen; started
# with ZORBIX_WINDOW=1 the game opens in that window.
width="$1"
height="$2"
e2e_start_xvfb "$width" "$height"
shots="${E2E_SHOTS:-$E2E_TMP}"

# Game pixels (see lib.sh): the buttons of the main and one-player pages.
single_player=(112 120)
classic_adventure=(62 120)
single_player_button=75x75+75+82
window_scale=$(awk -v w="$width" -v h="$height" 'BEGIN {
    sx = int(w / 320); sy = int((h - 64) / 240); s = sx < sy ? sx : sy; print s < 1 ? 1 : s }')

# start_level SHOT COUNT: CLASSIC ADVENTURE, under the pointer on the one-player page, starts the COUNTth
# match, and SHOT shows its field instead of the menu.
start_level()
{
    e2e_menu_start_match space
    e2e_wait_changed "$shots/menu.png" "$1" 320x240+0+0 30000 "the level to replace the menu"
    echo "level shown: $E2E_CHANGED pixels changed"
}

# click_until_changed: the left button held down until the menu page shown in E2E_TMP/page_before.png
# has gone.
click_until_changed()
{
    xdotool mousedown 1
    e2e_wait_until "a new menu page after the click" "$E2E_PATIENCE" \
        e2e_shot_differs "$E2E_TMP/page_before.png" "$E2E_TMP/page_after.png" "$E2E_MENU_BUTTONS" 1000
    xdotool mouseup 1
}

# Beside the field of level 1 (x 96 to 223), where nothing moves: the beach, the level's number.
beside_field=96x240+0+0
beside_field_right=94x240+226+0

# expect_same A B: the picture survives a switch: beside the field, where the game's own movements (the
# mascot, a shot fired by itself) cannot reach, B, screenshot until the redraw after the switch shows,
# matches A.
expect_same()
{
    e2e_wait_matches "$1" "$2" "$beside_field" 750 "the picture left of the field after the switch"
    local left="$E2E_CHANGED"
    e2e_wait_matches "$1" "$2" "$beside_field_right" 750 "the picture right of the field after the switch"
    echo "picture after the switch: $left and $E2E_CHANGED pixels differ beside the field"
}

# expect_window WIDTH HEIGHT: the game's window gets this size.
expect_window()
{
    e2e_wait_until "a ${1}x$2 window" "$E2E_PATIENCE" window_is "$1" "$2"
}

# Two readings a moment apart agree: the window manager sizes a window first and places it after.
window_is()
{
    e2e_find_window
    local first="$E2E_WIN_X $E2E_WIN_Y $E2E_WIN_W $E2E_WIN_H"
    sleep 0.3
    e2e_find_window
    [ "$E2E_WIN_W" -eq "$1" ] && [ "$E2E_WIN_H" -eq "$2" ] &&
        [ "$first" = "$E2E_WIN_X $E2E_WIN_Y $E2E_WIN_W $E2E_WIN_H" ]
}

e2e_start_game "$PWD"
e2e_wait_line "MainMenu: returned from display_AddFill"
expect_window "$width" "$height"
e2e_wait_menu_page
cp "$E2E_TMP/page.png" "$shots/menu.png"

# The arrow keys.
e2e_pointer_to "${single_player[@]}"
e2e_expect_lit "$shots/menu.png" "$shots/menu_single_player.png" "$single_player_button" "under the pointer"
e2e_menu_key space
e2e_pointer_to "${classic_adventure[@]}"
start_level "$shots/level.png" 1

# Alt+Enter: a window, the level whole in it.
xdotool key alt+Return
expect_window $((320 * window_scale)) $((240 * window_scale))
expect_same "$shots/level.png" "$shots/level_window.png"

# The menu in the window: START leaves the level for the one-player page.
e2e_hold_until Escape "menu after START" e2e_printed "in MainMenu" 2
e2e_pointer_to "${classic_adventure[@]}"
start_level "$shots/level_in_window.png" 2

# F11: full screen again, the picture whole.
xdotool key F11
expect_window "$width" "$height"
expect_same "$shots/level_in_window.png" "$shots/level_full_screen_again.png"

# The mouse, back on the main page: the cursor stays where it is put, the button under it lights up and
# a left click presses it.
e2e_hold_until Escape "menu after START" e2e_printed "in MainMenu" 3
e2e_menu_key Escape
e2e_to_screen "${single_player[@]}"
xdotool mousemove "$E2E_SCREEN_X" "$E2E_SCREEN_Y"
e2e_expect_lit "$shots/menu.png" "$shots/menu_mouse.png" "$single_player_button" "under the mouse"
sleep 1 # the cursor must stay put over time: a second for the game to move it, were it to
e2e_read_mouse
echo "mouse put at $E2E_SCREEN_X,$E2E_SCREEN_Y, found at $E2E_MOUSE_SCREEN_X,$E2E_MOUSE_SCREEN_Y a second later"
[ "$E2E_MOUSE_SCREEN_X" -eq "$E2E_SCREEN_X" ] && [ "$E2E_MOUSE_SCREEN_Y" -eq "$E2E_SCREEN_Y" ] ||
    e2e_fail "the mouse cursor moved away from where it was put"
e2e_wait_menu_page
cp "$E2E_TMP/page.png" "$E2E_TMP/page_before.png"
click_until_changed
e2e_to_screen "${classic_adventure[@]}"
xdotool mousemove "$E2E_SCREEN_X" "$E2E_SCREEN_Y"
e2e_wait_menu_page
count=$(e2e_line_count "main: returned from MainMenu()")
xdotool mousedown 1
e2e_wait_line_count "main: returned from MainMenu()" $((count + 1))
xdotool mouseup 1
e2e_wait_changed "$shots/menu.png" "$shots/level_mouse.png" 320x240+0+0 30000 "the level to replace the menu"
echo "level shown: $E2E_CHANGED pixels changed"

# START three times: the one-player page, the main page, the end.
e2e_hold_until Escape "menu after START" e2e_printed "in MainMenu" 4
e2e_menu_key Escape
e2e_quit_from_menu "full screen"

# ZORBIX_WINDOW=1 starts in the window, where the arrow keys still light SINGLE PLAYER up.
ZORBIX_WINDOW=1 e2e_start_game "$PWD"
e2e_wait_line "MainMenu: returned from display_AddFill"
expect_window $((320 * window_scale)) $((240 * window_scale))
e2e_pointer_to "${single_player[@]}"
e2e_expect_lit "$shots/menu.png" "$shots/menu_window.png" "$single_player_button" "in the window"
e2e_quit_from_menu "in the window"
echo "PASS"
