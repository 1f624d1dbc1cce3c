#!/usr/bin/env bash
# CLASSIC ADVENTURE's worlds on a 1280x960 desktop under openbox: level 1 plays on the beach, level 11
# (reached, as the progress file says, and picked in the level chooser, which names its world) in front
# of the coral reef. Outside the field the two screens differ, each showing its own world's picture, and
# level 11 keeps showing it while shots fly and bubbles pop: nothing drawn during play patches the beach
# back in. Set E2E_SHOTS to a directory to keep the screenshots.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_start_xvfb 1280 960
shots="${E2E_SHOTS:-$E2E_TMP}"
repo="$PWD"
[ -f "$repo/gfx/background/world1.jpg" ] || e2e_fail "run from the repository root"

# Game pixels (see lib.sh): the buttons of the main and one-player pages, and the two sides of the
# screen beside the short field, below the caption.
single_player=(112 120)
classic_adventure=(62 120)
left_side=88x200+0+20
right_side=88x200+232+20

# Levels of our own, the same field in every one: three shots neither clear nor lose it.
game="$E2E_TMP/game"
mkdir -p "$game/levels"
ln -s "$repo/gfx" "$game/gfx"
ln -s "$repo/sfx" "$game/sfx"
for level in $(seq 1 11); do
    printf 'S Level %s\n00112233\n 4455667\n01234567\nF' "$level" >"$game/levels/level$level.txt"
done

convert "$repo/gfx/background/plage_1j.jpg" "$E2E_TMP/beach.png"
convert "$repo/gfx/background/world1.jpg" "$E2E_TMP/reef.png"

# classic_adventure: from the main page, CLASSIC ADVENTURE pressed.
classic_adventure()
{
    e2e_wait_line "MainMenu: returned from display_AddFill"
    e2e_find_window
    e2e_pointer_to "${single_player[@]}"
    e2e_menu_key space
    e2e_pointer_to "${classic_adventure[@]}"
}

# leave_and_quit CASE: START leaves the match, goes back to the main page and ends the game.
leave_and_quit()
{
    e2e_hold_until Escape "menu after START" e2e_printed "in MainMenu" 2
    e2e_menu_key Escape
    e2e_quit_from_menu "$1"
}

# shows SHOT PICTURE WHAT: both sides of SHOT are PICTURE's (within a few pixels: the JPEG in 16 bits).
shows()
{
    local side changed
    for side in "$left_side" "$right_side"; do
        changed=$(e2e_changed_pixels "$2" "$1" "$side")
        [ "$changed" -le 200 ] || e2e_fail "$3: $changed pixels of $side are not the picture's"
    done
}

# First run, nothing reached yet: CLASSIC ADVENTURE plays level 1 at once.
e2e_start_game "$game"
classic_adventure
e2e_menu_start_match space
e2e_wait_matches "$E2E_TMP/beach.png" "$shots/world_level1.png" "$left_side" 200 "level 1 on the beach"
shows "$shots/world_level1.png" "$E2E_TMP/beach.png" "level 1 on the beach"
leave_and_quit "level 1"

# Second run, level 11 reached: the chooser opens at it and names its world; fire plays it.
mkdir -p "$XDG_DATA_HOME/zorbix"
printf 'ZORBIX PROGRESS 1\nLEVEL 11\n' >"$XDG_DATA_HOME/zorbix/progress"
e2e_start_game "$game"
classic_adventure
e2e_menu_key space
e2e_wait_still "$shots/world_chooser.png" 320x120+0+120 "the level chooser"
e2e_hold_until Return "level 11 from the chooser" e2e_printed "main: returned from MainMenu()" 1
e2e_wait_matches "$E2E_TMP/reef.png" "$shots/world_level11.png" "$left_side" 200 "level 11 in the reef"
shows "$shots/world_level11.png" "$E2E_TMP/reef.png" "level 11 in the reef"
for side in "$left_side" "$right_side"; do
    differ=$(e2e_changed_pixels "$shots/world_level1.png" "$shots/world_level11.png" "$side")
    echo "level 1 and level 11 differ in $differ pixels of $side"
    [ "$differ" -ge 10000 ] || e2e_fail "level 1 and level 11 look alike beside the field ($side)"
done

# Shots in flight, landings and pops in level 11: the sides stay the reef's, frame after frame.
# Each shot goes its own way; a few looks each, so that the automatic fire (a loaded launcher fires
# after 7 s) cannot pile a slow machine's field up to the danger line meanwhile.
turns=("" Left Right)
holds=(0 0.4 0.8)
for shot in 1 2 3; do
    [ -z "${turns[shot - 1]}" ] || e2e_hold_exactly "${turns[shot - 1]}" "${holds[shot - 1]}"
    e2e_hold_exactly space 0.15
    for look in 1 2; do
        e2e_game_screenshot "$shots/world_play$shot-$look.png"
        shows "$shots/world_play$shot-$look.png" "$E2E_TMP/reef.png" "level 11, shot $shot, look $look"
    done
done
# START leaves the level for the chooser, and again for the one-player page.
e2e_hold_until Escape "menu after START" e2e_printed "in MainMenu" 2
# The chooser waits to see START released before it takes the next press.
e2e_wait_still "$E2E_TMP/chooser_again.png" 320x120+0+120 "the chooser after the level"
[ -f "$E2E_TMP/menu_background.png" ] || convert "$repo/gfx/background/bg_full_menu.jpg" "$E2E_TMP/menu_background.png"
e2e_hold_until Escape "the one-player page after the chooser" \
    e2e_shot_matches "$E2E_TMP/menu_background.png" "$E2E_TMP/page.png" "$E2E_MENU_BAND" 300
e2e_quit_from_menu "level 11"
echo "PASS"
