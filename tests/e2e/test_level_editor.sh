#!/usr/bin/env bash
# The level editor on a 1280x960 desktop under openbox, with the keyboard only: MY LEVELS from the
# one-player page, NEW, four orange bubbles put with the cursor and the colour picker, a name typed,
# TEST plays it (a shot clears it) and comes back, SAVE measures it, says that one shot clears it and
# saves it on the second press; MY LEVELS lists it, PLAY plays it and a shot clears it, and its three
# stars are kept and listed (TEST keeps none). Then
# `zorbix --level` with a good file (played, cleared, the game ends), a damaged one (refused, status 1)
# and a folder of two levels played in order; and a broken file in the levels folder is listed as
# broken with what is wrong.
# Set E2E_SHOTS to a directory to keep the screenshots.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_start_xvfb 1280 960
shots="${E2E_SHOTS:-$E2E_TMP}"
repo="$PWD"

# Game pixels (see lib.sh): SINGLE PLAYER on the main page, MY LEVELS on the one-player page.
single_player=(112 120)
my_levels=(270 250) # beyond the bottom edge: the pointer stops at the edge, in the word's corner

game="$E2E_TMP/game"
mkdir -p "$game"
ln -s "$repo/gfx" "$game/gfx"
ln -s "$repo/levels" "$game/levels"
folder="$XDG_DATA_HOME/zorbix/levels"

# press KEY LINE [any]: holds KEY until the game prints LINE once more than before (with "any": a
# line starting with LINE).
press()
{
    e2e_press_until_printed e2e_hold_until "$@"
}

# step_to PREFIX TARGET BACK FORTH ORDER…: presses BACK or FORTH until the last line starting with
# PREFIX says TARGET, the positions running in ORDER. Held arrows repeat, so a press may go further than
# one step: the position is read back after each, and an overshoot is stepped back.
step_to()
{
    local prefix="$1" target="$2" back="$3" forth="$4" attempt
    shift 4
    local order=" $* "
    for attempt in $(seq 1 30); do
        local now
        now="$(e2e_last_line "$prefix")"
        [ "$now" != "$target" ] || return 0
        local before="${order%% $target *}" at="${order%% $now *}"
        if [ "${#at}" -lt "${#before}" ]; then
            press "$forth" "$prefix" any
        else
            press "$back" "$prefix" any
        fi
    done
    e2e_fail "$prefix stayed at $(e2e_last_line "$prefix") on its way to $target"
}

tools=(NAME FIELD FILL CLEAR TEST SAVE)

# play_and_clear: a match has started; fire (held) clears its one level and the menu comes back.
play_and_clear()
{
    local menus
    menus=$(e2e_line_count "in MainMenu")
    e2e_wait_line_count "main: returned from MainMenu()" "$1"
    e2e_hold_until space "the level cleared and the menu back" e2e_printed "in MainMenu" $((menus + 1))
}

e2e_start_game "$game"
e2e_wait_line "MainMenu: returned from display_AddFill"
e2e_find_window
e2e_pointer_to "${single_player[@]}"
e2e_menu_key space
e2e_pointer_to "${my_levels[@]}"
e2e_game_screenshot "$shots/single_my_levels.png"
press space "mylevels: 0 files in $folder"
e2e_game_screenshot "$shots/my_levels_empty.png"

# NEW (the first action), then the level: the picker's next colour (R: orange), four bubbles in row 0.
press space "editor: open a new level"
press r "editor: pick 1"
for column in 2 3 4 5; do
    step_to "editor: cursor " "$column,0" Left Right 0,0 1,0 2,0 3,0 4,0 5,0 6,0 7,0
    press space "editor: put 1 at $column,0"
done
# The name: NAME is the first tool, above the grid; Enter ends it.
press Up "editor: tool NAME"
press space "editor: typing the name"
for letter in o r a n g e; do
    typed="$(grep '^editor: name ' "$E2E_OUT" | tail -n 1 | cut -c14-)"
    press "$letter" "editor: name ${typed}$(tr a-z A-Z <<<"$letter")"
done
press space "editor: name ORANGE "
for letter in r o w; do
    typed="$(grep '^editor: name ' "$E2E_OUT" | tail -n 1 | cut -c14-)"
    press "$letter" "editor: name ${typed}$(tr a-z A-Z <<<"$letter")"
done
press Return "editor: name done"
e2e_game_screenshot "$shots/editor.png"

# TEST: the fifth tool; the level plays at once and the editor comes back.
step_to "editor: tool " TEST Left Right "${tools[@]}"
xdotool keydown space
e2e_wait_line_count "main: returned from MainMenu()" 1
xdotool keyup space
play_and_clear 1
e2e_wait_line_count "in MainMenu" 2

# SAVE: measured, one shot clears it, saved on the second press.
step_to "editor: tool " SAVE Left Right "${tools[@]}"
press space "editor: measured: par 1, lost 0 of 24, one shot clears it: yes"
e2e_game_screenshot "$shots/editor_one_shot.png"
press space "editor: saved $folder/orange-row.txt, par 1"
[ "$(cat "$folder/orange-row.txt")" = "$(printf 'S ORANGE ROW\n- - 1 1 1 1 - -\nF\nPAR 1')" ] ||
    e2e_fail "the saved file: $(cat "$folder/orange-row.txt")"

# Back to MY LEVELS, where it is listed; PLAY (two actions to the right) plays it.
press Escape "mylevels: 1 files in $folder"
e2e_game_screenshot "$shots/my_levels.png"
press Right "mylevels: action EDIT"
step_to "mylevels: action " PLAY Left Right NEW EDIT PLAY DELETE BACK
xdotool keydown space
e2e_wait_line "mylevels: play orange-row.txt"
xdotool keyup space
play_and_clear 2
e2e_wait_line_count "mylevels: 1 files in $folder" 2
# Its best is kept against the par in its file: one shot, par 1, three stars, shown on its line.
e2e_wait_line "mylevels: orange-row.txt: 3 stars, best $(e2e_last_line "own level orange-row.txt: score " | cut -d, -f1) in 1 shots"
e2e_game_screenshot "$shots/my_levels_stars.png"
grep -q "^MINE orange-row.txt .* 3 1$" "$XDG_DATA_HOME/zorbix/progress" ||
    e2e_fail "no best kept for orange-row.txt: $(cat "$XDG_DATA_HOME/zorbix/progress")"

# A file dropped into the folder appears, broken, with what is wrong.
printf 'S Broken\n0 0 0 0 0 0 0 0 0\nF\n' >"$folder/broken.txt"
press Escape "mylevels: back"
e2e_pointer_to "${my_levels[@]}"
press space "mylevels: broken.txt is broken: line 2: more cells than the row holds"
e2e_wait_line_count "mylevels: 2 files in $folder" 1
e2e_game_screenshot "$shots/my_levels_broken.png"
press Escape "mylevels: back"
e2e_quit_from_menu "the editor's run"

# --level FILE: the level at once; cleared by a shot, the game ends.
e2e_start_game "$game" --level "$folder/orange-row.txt"
e2e_wait_line "own level 1 of 1: ORANGE ROW"
e2e_find_window
e2e_hold_until space "the game to end after the level" e2e_game_ended
e2e_wait_exit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "--level FILE: exit status $E2E_STATUS"

# A damaged file is refused before any window opens, naming the file and what is wrong.
"$E2E_GAME" --level "$folder/broken.txt" >"$E2E_TMP/refused.out" 2>"$E2E_TMP/refused.err"
status=$?
[ "$status" -eq 1 ] || e2e_fail "--level with a damaged file: status $status"
grep -qxF "zorbix: $folder/broken.txt: line 2: more cells than the row holds" "$E2E_TMP/refused.err" ||
    e2e_fail "--level with a damaged file said: $(cat "$E2E_TMP/refused.err")"

# --level DIR: its files in the order of their names.
mkdir "$E2E_TMP/shared"
cp "$folder/orange-row.txt" "$E2E_TMP/shared/b.txt"
printf 'S Green Pair\n--0000--\nF\n' >"$E2E_TMP/shared/a.txt"
e2e_start_game "$game" --level "$E2E_TMP/shared"
e2e_wait_line "own level 1 of 2: Green Pair"
e2e_find_window
e2e_hold_until space "the second level" e2e_printed "own level 2 of 2: ORANGE ROW" 1
e2e_hold_until space "the game to end after the folder" e2e_game_ended
e2e_wait_exit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "--level DIR: exit status $E2E_STATUS"
echo "PASS"
