#!/usr/bin/env bash
# Broken data stops the game at start-up with status 1 and a message naming the file, before any menu:
# pictures missing, of the wrong size, cut short or no regular file, a level file with Windows line ends
# far down the list, and level files that exist but cannot be read; a sound file that is no regular file
# only silences the game. Each case breaks a scratch copy of gfx/ and
# levels/; the shipped data passes. The dummy video driver is asked for: nothing needs to be seen.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
[ -d gfx ] && [ -d levels ] || e2e_fail "run from the directory holding gfx/ and levels/"
data="$E2E_TMP/data"
export SDL_VIDEODRIVER=dummy

# fails_with CASE TEXT: started from the broken copy, the game stops with status 1, TEXT on standard
# error, and no menu. The copy is then put back as shipped.
fails_with()
{
    e2e_start_game "$data"
    e2e_wait_exit
    [ "$E2E_STATUS" -eq 1 ] || e2e_fail "$1: exit status $E2E_STATUS, expected 1"
    grep -aqF -- "$2" "$E2E_ERR" || e2e_fail "$1: no message '$2'"
    if grep -qF "main: calling MainMenu()" "$E2E_OUT"; then
        e2e_fail "$1: the game reached its menu"
    fi
    rm -rf "$data/gfx" "$data/levels"
    cp -r gfx levels "$data/"
}

mkdir "$data"
cp -r gfx levels "$data/"
e2e_start_game "$data"
e2e_wait_line "main: calling MainMenu()"
kill "$E2E_GAME_PID" # the dummy driver has no keyboard: ended from outside
e2e_wait_exit

picture="Dans le fichier chargement.c: l'image"
convert -size 1x1 xc:red "png32:$data/gfx/bubbles_stuff/ballesrouge.png"
fails_with "a 1x1 bubble sheet" "$picture \"gfx/bubbles_stuff/ballesrouge.png\" mesure 1$(printf '\xd7')1 pixels au lieu de 288$(printf '\xd7')16"

convert -size 133x5000 xc:gray "$data/gfx/background/bg_playable_1p_court.jpg"
fails_with "an oversized play area" "$picture \"gfx/background/bg_playable_1p_court.jpg\" mesure 133$(printf '\xd7')5000 pixels au lieu de 133$(printf '\xd7')220"

# Every world's scene is checked with the rest, a missing one and one of the wrong size named.
rm "$data/gfx/background/world7.jpg"
fails_with "a missing world" \
    "Dans le fichier chargement.c (fonction IMG_Load): Impossible de charger l'image \"gfx/background/world7.jpg\". Raison: "
convert -size 160x120 xc:blue "$data/gfx/background/world3.jpg"
fails_with "a world at half its size" "$picture \"gfx/background/world3.jpg\" mesure 160$(printf '\xd7')120 pixels au lieu de 320$(printf '\xd7')240"

menu_jpg="$data/gfx/background/bg_full_menu.jpg"
head -c $(($(stat -c %s "$menu_jpg") * 2 / 3)) gfx/background/bg_full_menu.jpg >"$menu_jpg"
fails_with "a truncated JPEG" "$picture \"gfx/background/bg_full_menu.jpg\" est tronqu$(printf '\xe9')e"

bubbles_png="$data/gfx/bubbles_stuff/ballesvert.png"
head -c $(($(stat -c %s "$bubbles_png") - 12)) gfx/bubbles_stuff/ballesvert.png >"$bubbles_png"
fails_with "a PNG without its end" "$picture \"gfx/bubbles_stuff/ballesvert.png\" est tronqu$(printf '\xe9')e"

# A FIFO where a picture should be, here reached through a link, would hold the loader until some other
# program wrote to it: refused at once. A whole PNG under a .jpg name is read as the PNG it is.
rm "$data/gfx/buttons/connect_on.jpg"
mkfifo "$data/gfx/fifo"
ln -s ../fifo "$data/gfx/buttons/connect_on.jpg"
fails_with "a link to a FIFO for a picture" \
    "Dans le fichier chargement.c (fonction IMG_Load): Impossible de charger l'image \"gfx/buttons/connect_on.jpg\". Raison: not a regular file"

# A sound file that is a link to a FIFO: one line, and the game plays on in silence.
cp -r sfx "$data/"
rm "$data/sfx/pop3.wav"
mkfifo "$data/sound_fifo"
ln -s ../sound_fifo "$data/sfx/pop3.wav"
e2e_start_game "$data"
e2e_wait_line "main: calling MainMenu()"
kill "$E2E_GAME_PID"
e2e_wait_exit
[ "$(cat "$E2E_ERR")" = "Dans le fichier sound.c (fonction Mix_LoadWAV()): Impossible de charger \"sfx/pop3.wav\", le jeu reste muet. Raison: not a regular file" ] ||
    e2e_fail "a link to a FIFO for a sound: not the one line expected"
rm -rf "$data/sfx"

convert gfx/background/bg_full_menu.jpg "png:$data/gfx/background/bg_full_menu.jpg"
e2e_start_game "$data"
e2e_wait_line "main: calling MainMenu()"
kill "$E2E_GAME_PID"
e2e_wait_exit
rm -rf "$data/gfx"
cp -r gfx "$data/"

# Level 30 with Windows line ends: found at start-up, not when a player reaches it.
sed -i 's/$/\r/' "$data/levels/level30.txt"
fails_with "Windows line ends in level 30" \
    "Dans le fichier main.c (lecture du fichier \"levels/level30.txt\"), code ascii: 13 non attendu"

level_open="Dans le fichier main.c (lecture du fichier \"levels/level2.txt\"): Impossible d'ouvrir le fichier. Raison:"
rm "$data/levels/level2.txt"
mkdir "$data/levels/level2.txt"
fails_with "level 2 is a directory" "$level_open Is a directory"

# No permission does not stop root from reading a file; a link to itself cannot be opened by anyone.
rm "$data/levels/level2.txt"
ln -s level2.txt "$data/levels/level2.txt"
fails_with "level 2 cannot be opened" "$level_open Too many levels of symbolic links"
if [ "$(id -u)" -ne 0 ]; then
    chmod 000 "$data/levels/level2.txt"
    fails_with "level 2 cannot be read" "$level_open Permission denied"
else
    echo "skipped the unreadable-permission case: root reads any file"
fi
echo "PASS"
