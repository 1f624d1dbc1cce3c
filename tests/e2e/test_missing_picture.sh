#!/usr/bin/env bash
# A picture missing at start-up stops the game with status 1 and a message naming the file; the exit
# handlers still run. Run from the directory holding gfx/ and levels/ (a copy of them is used).
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
[ -d gfx ] && [ -d levels ] || e2e_fail "run from the directory holding gfx/ and levels/"
mkdir "$E2E_TMP/data"
cp -r gfx levels "$E2E_TMP/data/"
rm "$E2E_TMP/data/gfx/buttons/connect_on.jpg"

e2e_start_xvfb
e2e_start_game "$E2E_TMP/data"
e2e_wait_exit
[ "$E2E_STATUS" -eq 1 ] || e2e_fail "exit status $E2E_STATUS, expected 1"

# The message is ISO 8859-1 text: grep reads it as bytes.
expected="Dans le fichier chargement.c (fonction IMG_Load): Impossible de charger l'image \"gfx/buttons/connect_on.jpg\". Raison: "
grep -aqF -- "$expected" "$E2E_ERR" || e2e_fail "no message naming gfx/buttons/connect_on.jpg"
e2e_lines_in_order "$E2E_OUT" "returing from display_InitSDL" "MyAtExit: entered"
if grep -aqF "main: calling SDL_CreateMutex" "$E2E_OUT"; then
    e2e_fail "start-up went on after the missing picture"
fi
echo "PASS"
