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

# e2e_expect_window WIDTH HEIGHT: the game's window has this size.
expect_window()
{
    e2e_find_window
    [ "$E2E_WIN_W" -eq "$1" ] && [ "$E2E_WIN_H" -eq "$2" ] ||
        e2e_fail "the window is ${E2E_WIN_W}x$E2E_WIN_H, not $1x$2"
}

# expect_level SHOT COUNT: the COUNTth match has started and SHOT shows its field instead of the menu.
expect_level()
{
    e2e_wait_line_count "main: returned from MainMenu()" "$2" 10
    sleep 1.5
    e2e_game_screenshot "$1"
    local changed
    changed=$(e2e_changed_pixels "$shots/menu.png" "$1" 320x240+0+0)
    echo "level shown: $changed pixels changed"
    [ "$changed" -ge 30000 ] || e2e_fail "the level did not replace the menu ($changed pixels changed)"
}

# expect_same A B: the picture survived a switch (only the mascot moves meanwhile).
expect_same()
{
    local differ
    differ=$(e2e_changed_pixels "$1" "$2" 320x240+0+0)
    echo "picture after the switch: $differ pixels differ"
    [ "$differ" -le 1500 ] || e2e_fail "the picture did not survive the switch ($differ pixels differ)"
}

e2e_start_game "$PWD"
e2e_wait_line "MainMenu: returned from display_AddFill" 60
sleep 0.5
expect_window "$width" "$height"
e2e_game_screenshot "$shots/menu.png"

# The arrow keys.
e2e_pointer_to "${single_player[@]}"
sleep 0.3
e2e_game_screenshot "$shots/menu_single_player.png"
e2e_expect_lit "$shots/menu.png" "$shots/menu_single_player.png" "$single_player_button" "under the pointer"
e2e_press space
sleep 0.5
e2e_pointer_to "${classic_adventure[@]}"
e2e_press space
expect_level "$shots/level.png" 1

# Alt+Enter: a window, the level whole in it.
xdotool key alt+Return
sleep 1
expect_window $((320 * window_scale)) $((240 * window_scale))
e2e_game_screenshot "$shots/level_window.png"
expect_same "$shots/level.png" "$shots/level_window.png"

# The menu in the window: START leaves the level for the one-player page.
e2e_hold Escape 0.3
e2e_wait_line_count "in MainMenu" 2 10
sleep 0.5
e2e_pointer_to "${classic_adventure[@]}"
e2e_press space
expect_level "$shots/level_in_window.png" 2

# F11: full screen again, the picture whole.
xdotool key F11
sleep 1
expect_window "$width" "$height"
e2e_game_screenshot "$shots/level_full_screen_again.png"
expect_same "$shots/level_in_window.png" "$shots/level_full_screen_again.png"

# The mouse, back on the main page: the cursor stays where it is put, the button under it lights up and
# a left click presses it.
e2e_hold Escape 0.3
e2e_wait_line_count "in MainMenu" 3 10
sleep 0.5
e2e_hold Escape 0.3
sleep 0.5
e2e_to_screen "${single_player[@]}"
xdotool mousemove "$E2E_SCREEN_X" "$E2E_SCREEN_Y"
sleep 1
e2e_read_mouse
echo "mouse put at $E2E_SCREEN_X,$E2E_SCREEN_Y, found at $E2E_MOUSE_SCREEN_X,$E2E_MOUSE_SCREEN_Y a second later"
[ "$E2E_MOUSE_SCREEN_X" -eq "$E2E_SCREEN_X" ] && [ "$E2E_MOUSE_SCREEN_Y" -eq "$E2E_SCREEN_Y" ] ||
    e2e_fail "the mouse cursor moved away from where it was put"
e2e_game_screenshot "$shots/menu_mouse.png"
e2e_expect_lit "$shots/menu.png" "$shots/menu_mouse.png" "$single_player_button" "under the mouse"
xdotool click 1
sleep 0.5
e2e_to_screen "${classic_adventure[@]}"
xdotool mousemove "$E2E_SCREEN_X" "$E2E_SCREEN_Y"
sleep 0.3
xdotool click 1
expect_level "$shots/level_mouse.png" 3

# START three times: the one-player page, the main page, the end.
e2e_hold Escape 0.3
e2e_wait_line_count "in MainMenu" 4 10
sleep 0.5
e2e_hold Escape 0.3
sleep 0.5
e2e_hold Escape 0.3
e2e_wait_exit 20
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"

# ZORBIX_WINDOW=1 starts in the window, where the arrow keys still light SINGLE PLAYER up.
ZORBIX_WINDOW=1 e2e_start_game "$PWD"
e2e_wait_line "MainMenu: returned from display_AddFill" 60
sleep 0.5
expect_window $((320 * window_scale)) $((240 * window_scale))
e2e_pointer_to "${single_player[@]}"
sleep 0.3
e2e_game_screenshot "$shots/menu_window.png"
e2e_expect_lit "$shots/menu.png" "$shots/menu_window.png" "$single_player_button" "in the window"
e2e_hold Escape 0.3
e2e_wait_exit 20
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "PASS"
