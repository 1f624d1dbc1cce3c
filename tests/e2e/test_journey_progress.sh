#!/usr/bin/env bash
# A player's journey on a 1280x960 desktop under openbox, with levels of our own that one shot clears
# (and a last one that one shot loses): level 1 is cleared and level 2 reached, which the progress file
# keeps; started again, CLASSIC ADVENTURE offers the level chooser, Enter plays level 2, and the lost
# level after it shows GAME OVER, then the entry of three letters for the high-score table, typed with
# the pad, and the table before the one-player page comes back. Where nothing can be kept the game says
# so once and plays on.
# Set E2E_SHOTS to a directory to keep the screenshots.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_start_xvfb 1280 960
shots="${E2E_SHOTS:-$E2E_TMP}"
repo="$PWD"

# Game pixels (see lib.sh): the buttons of the main and one-player pages; the three letters of a new
# high score.
single_player=(112 120)
classic_adventure=(62 120)
letters=96x64+112+105

game="$E2E_TMP/game"
mkdir -p "$game/levels"
ln -s "$repo/gfx" "$game/gfx"
printf 'S\n--0000--\nF' >"$game/levels/level1.txt"
printf 'S\n--2222--\nF' >"$game/levels/level2.txt"
printf 'S\n08888888\n 8888888\n88888888\n 8888888\n88888888\n 8888888\n88888888\n 8888888\n88888888\n 8888888\n88888888\n 8888888\nF' \
    >"$game/levels/level3.txt"
progress="$XDG_DATA_HOME/zorbix/progress"

# progress_says LEVEL: the progress file says LEVEL.
progress_says()
{
    grep -qx "LEVEL $1" "$progress" 2>/dev/null
}

# expect_no_match SECONDS: no match starts meanwhile (the menu stays).
expect_no_match()
{
    local count
    count=$(e2e_line_count "main: returned from MainMenu()")
    sleep "$1"
    [ "$(e2e_line_count "main: returned from MainMenu()")" -eq "$count" ] || e2e_fail "a match started"
}

# classic_adventure: from the main page to CLASSIC ADVENTURE, the pointer on it.
classic_adventure()
{
    e2e_wait_line "MainMenu: returned from display_AddFill"
    e2e_find_window
    e2e_pointer_to "${single_player[@]}"
    e2e_menu_key space
    e2e_pointer_to "${classic_adventure[@]}"
}

# start_level_one: CLASSIC ADVENTURE starts level 1 at once; E2E_TMP/level1.png shows it.
start_level_one()
{
    classic_adventure
    e2e_wait_menu_page
    cp "$E2E_TMP/page.png" "$E2E_TMP/menu_classic_adventure.png"
    e2e_menu_start_match space
    e2e_wait_changed "$E2E_TMP/menu_classic_adventure.png" "$E2E_TMP/level1.png" 320x240+0+0 30000 "level 1"
}

# leave_and_quit: START leaves the match, goes back to the main page and ends the game.
leave_and_quit()
{
    e2e_hold_until Escape "menu after START" e2e_printed "in MainMenu" 2
    e2e_menu_key Escape
    e2e_quit_from_menu "$1"
}

# entry_key KEY WHAT: KEY, held until the three letters show WHAT.
entry_key()
{
    e2e_game_screenshot "$E2E_TMP/letters.png"
    e2e_hold_until "$1" "$2" e2e_shot_differs "$E2E_TMP/letters.png" "$E2E_TMP/letters_after.png" "$letters" 20
}

# First run: nothing kept, CLASSIC ADVENTURE starts level 1 at once; one shot clears it.
e2e_start_game "$game"
start_level_one
e2e_hold_until space "level 2 in the progress file" progress_says 2
e2e_wait_still "$shots/level2.png" 128x40+96+20 "level 2's top rows"
echo "progress kept: $(tr '\n' ' ' <"$progress")"
leave_and_quit "first run"

# Second run: the chooser, at level 2; Enter plays it.
e2e_start_game "$game"
classic_adventure
e2e_menu_key space
expect_no_match 1.5
e2e_game_screenshot "$shots/chooser.png"
e2e_hold_until Return "level 2 from the chooser" e2e_printed "main: returned from MainMenu()" 1
e2e_wait_matches "$shots/level2.png" "$shots/level2_again.png" 320x240+0+0 1500 "the chooser to start level 2"
echo "level 2 from the chooser: $E2E_CHANGED pixels differ from level 2 reached by play"

# Level 2 cleared, level 3 lost by its first shot: GAME OVER four seconds after the loss.
e2e_hold_until space "level 3 in the progress file" progress_says 3
e2e_wait_still "$shots/level3.png" 128x40+96+20 "level 3's top rows"
e2e_hold_until space "GAME OVER" e2e_shot_differs "$shots/level3.png" "$shots/game_over.png" 288x64+16+65 3000
echo "GAME OVER: $E2E_CHANGED pixels changed where it stands"
# The run entered the empty high-score table: fire, still held from the last shot, takes no letter;
# up and fire spell BBA and fire on the last letter keeps it and shows the table.
xdotool keydown space
e2e_wait_line_count "in MainMenu" 2
e2e_wait_still "$shots/entry.png" "$letters" "the entry of three letters"
xdotool keyup space
entry_key Up "B first"
entry_key space "the second letter"
entry_key Up "B second"
entry_key space "the third letter"
e2e_hold_until space "the high-score table" \
    e2e_shot_differs "$E2E_TMP/letters.png" "$shots/high_scores.png" 320x240+0+0 3000
grep -Eq '^HIGH [0-9]+ 3 BBA ' "$progress" || e2e_fail "no high score for BBA: $(cat "$progress")"
e2e_hold_until Escape "the one-player page after the table" \
    e2e_shot_matches "$E2E_TMP/menu_background.png" "$shots/after_game_over.png" "$E2E_MENU_BAND" 300
e2e_menu_key Escape
e2e_quit_from_menu "second run"
grep -qx "LEVEL 3" "$progress" || e2e_fail "progress lost: $(cat "$progress")"

# Third run, where nothing can be kept (the data directory's place is taken by a file): level 1 at once,
# level 2 reached all the same, one line on standard error, and a clean end.
: >"$E2E_TMP/blocked"
export XDG_DATA_HOME="$E2E_TMP/blocked"
e2e_start_game "$game"
start_level_one
e2e_hold_until space "level 2 with nothing kept" \
    e2e_shot_matches "$shots/level2.png" "$shots/level2_unkept.png" 320x240+0+0 1500
leave_and_quit "nothing kept"
said=$(grep -c '^progress: ' "$E2E_ERR")
echo "nothing kept: $said line(s) on standard error: $(cat "$E2E_ERR")"
[ "$said" -eq 1 ] || e2e_fail "$said lines about the progress on standard error"
[ ! -s "$E2E_TMP/blocked" ] || e2e_fail "the file in the way was written"
echo "PASS"
