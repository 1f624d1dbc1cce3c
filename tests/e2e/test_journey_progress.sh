#!/usr/bin/env bash
# A player's journey on a 1280x960 desktop under openbox, with levels of our own that one shot clears
# (and a last one that one shot loses): level 1 is cleared and level 2 reached, which the progress file
# keeps; started again, CLASSIC ADVENTURE offers the level chooser, Enter plays level 2, and the lost
# level after it shows GAME OVER before the one-player page comes back, where fire starts nothing. Where
# nothing can be kept the game says so once and plays on.
# Set E2E_SHOTS to a directory to keep the screenshots.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_start_xvfb 1280 960
shots="${E2E_SHOTS:-$E2E_TMP}"
repo="$PWD"

# Game pixels (see lib.sh): the buttons of the main and one-player pages.
single_player=(112 120)
classic_adventure=(62 120)

game="$E2E_TMP/game"
mkdir -p "$game/levels"
ln -s "$repo/gfx" "$game/gfx"
printf 'S\n--0000--\nF' >"$game/levels/level1.txt"
printf 'S\n--2222--\nF' >"$game/levels/level2.txt"
printf 'S\n08888888\n 8888888\n88888888\n 8888888\n88888888\n 8888888\n88888888\n 8888888\n88888888\n 8888888\n88888888\n 8888888\nF' \
    >"$game/levels/level3.txt"
progress="$XDG_DATA_HOME/zorbix/progress"

# wait_progress LEVEL: the progress file says LEVEL within 15 s.
wait_progress()
{
    local tries=0
    until grep -qx "LEVEL $1" "$progress" 2>/dev/null; do
        tries=$((tries + 1))
        [ "$tries" -le 150 ] || e2e_fail "the progress file does not say level $1: $(cat "$progress" 2>&1)"
        sleep 0.1
    done
}

# expect_no_match SECONDS: no match starts meanwhile (the menu stays).
expect_no_match()
{
    local count
    count=$(e2e_line_count "main: returned from MainMenu()")
    sleep "$1"
    [ "$(e2e_line_count "main: returned from MainMenu()")" -eq "$count" ] || e2e_fail "a match started"
}

# First run: nothing kept, CLASSIC ADVENTURE starts level 1 at once; one shot clears it.
e2e_start_game "$game"
e2e_wait_line "MainMenu: returned from display_AddFill" 60
sleep 0.5
e2e_find_window
e2e_pointer_to "${single_player[@]}"
e2e_press space
sleep 0.5
e2e_pointer_to "${classic_adventure[@]}"
e2e_press space
e2e_wait_line_count "main: returned from MainMenu()" 1 10
sleep 1
e2e_press space
wait_progress 2
sleep 1.5
e2e_game_screenshot "$shots/level2.png"
echo "progress kept: $(tr '\n' ' ' <"$progress")"
e2e_hold Escape 0.3
e2e_wait_line_count "in MainMenu" 2 10
sleep 0.5
e2e_hold Escape 0.3
sleep 0.5
e2e_quit_from_menu "first run"

# Second run: the chooser, at level 2; Enter plays it.
e2e_start_game "$game"
e2e_wait_line "MainMenu: returned from display_AddFill" 60
sleep 0.5
e2e_pointer_to "${single_player[@]}"
e2e_press space
sleep 0.5
e2e_pointer_to "${classic_adventure[@]}"
e2e_press space
expect_no_match 1.5
e2e_game_screenshot "$shots/chooser.png"
e2e_press Return
e2e_wait_line_count "main: returned from MainMenu()" 1 10
sleep 1.5
e2e_game_screenshot "$shots/level2_again.png"
differ=$(e2e_changed_pixels "$shots/level2.png" "$shots/level2_again.png" 320x240+0+0)
echo "level 2 from the chooser: $differ pixels differ from level 2 reached by play"
[ "$differ" -le 1500 ] || e2e_fail "the chooser did not start level 2 ($differ pixels differ)"

# Level 2 cleared, level 3 lost by its first shot: GAME OVER four seconds after the loss.
e2e_press space
wait_progress 3
sleep 1.5
e2e_game_screenshot "$shots/level3.png"
e2e_press space
sleep 6
e2e_game_screenshot "$shots/game_over.png"
changed=$(e2e_changed_pixels "$shots/level3.png" "$shots/game_over.png" 288x64+16+65)
echo "GAME OVER: $changed pixels changed where it stands"
[ "$changed" -ge 3000 ] || e2e_fail "no GAME OVER ($changed pixels changed)"
e2e_wait_line_count "in MainMenu" 2 10
sleep 0.5
e2e_game_screenshot "$shots/after_game_over.png"
# The pointer is on no button: fire starts nothing.
e2e_press space
expect_no_match 1.5
e2e_hold Escape 0.3
sleep 0.5
e2e_quit_from_menu "second run"
grep -qx "LEVEL 3" "$progress" || e2e_fail "progress lost: $(cat "$progress")"

# Third run, where nothing can be kept (the data directory's place is taken by a file): level 1 at once,
# level 2 reached all the same, one line on standard error, and a clean end.
: >"$E2E_TMP/blocked"
export XDG_DATA_HOME="$E2E_TMP/blocked"
e2e_start_game "$game"
e2e_wait_line "MainMenu: returned from display_AddFill" 60
sleep 0.5
e2e_pointer_to "${single_player[@]}"
e2e_press space
sleep 0.5
e2e_pointer_to "${classic_adventure[@]}"
e2e_press space
e2e_wait_line_count "main: returned from MainMenu()" 1 10
sleep 1
e2e_press space
sleep 6
e2e_game_screenshot "$shots/level2_unkept.png"
differ=$(e2e_changed_pixels "$shots/level2.png" "$shots/level2_unkept.png" 320x240+0+0)
[ "$differ" -le 1500 ] || e2e_fail "level 2 was not reached with nothing kept ($differ pixels differ)"
e2e_hold Escape 0.3
e2e_wait_line_count "in MainMenu" 2 10
sleep 0.5
e2e_hold Escape 0.3
sleep 0.5
e2e_quit_from_menu "nothing kept"
said=$(grep -c '^progress: ' "$E2E_ERR")
echo "nothing kept: $said line(s) on standard error: $(cat "$E2E_ERR")"
[ "$said" -eq 1 ] || e2e_fail "$said lines about the progress on standard error"
[ ! -s "$E2E_TMP/blocked" ] || e2e_fail "the file in the way was written"
echo "PASS"
