#!/usr/bin/env bash
# The layer check fails on an include that points up, on a file in no layer and on an SDL call outside
# the platform files, and names them.
set -u
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "check_layers_planted: $*" >&2; exit 1; }

cp -r "$root/src" "$work/src"
python3 "$root/tools/check-layers" "$work/src" > /dev/null || fail "the tree as it is does not pass"

# The rules reaching up into the battle loop.
cp -r "$root/src" "$work/up"
printf '#include "battle/loop.h"\n' >> "$work/up/board/field.cpp"
if python3 "$root/tools/check-layers" "$work/up" 2> "$work/up.err"; then
  fail "an upward include from board to battle passed"
fi
grep -q 'src/board/field.cpp:.*includes battle/loop.h (battle), a layer above it' "$work/up.err" ||
  fail "the upward include is not named: $(cat "$work/up.err")"

# The frame's services are under everything, even under the display.
cp -r "$root/src" "$work/base"
printf '#include "display/display.h"\n' >> "$work/base/base/timer.cpp"
python3 "$root/tools/check-layers" "$work/base" 2> /dev/null && fail "the clock including the display passed"

# The rules waiting on SDL themselves; the same words in a comment or a string are fine.
cp -r "$root/src" "$work/call"
printf '// SDL_Delay(1) would block here\nstatic const char* note = "SDL_Delay(1)";\nstatic void Wait() { SDL_Delay(1); }\n' >> "$work/call/board/reload.cpp"
if python3 "$root/tools/check-layers" "$work/call" 2> "$work/call.err"; then
  fail "an SDL call in the rules passed"
fi
[ "$(grep -c 'calls SDL_Delay' "$work/call.err")" = 1 ] || fail "the call is not named once: $(cat "$work/call.err")"

# Inside the battle folder: the drawing calling up into the network steps, the loop speaking to the
# network itself, and a file given no row.
cp -r "$root/src" "$work/inner"
printf '#include "battle/netbattle.h"\n' >> "$work/inner/battle/render.cpp"
printf '#include "net/netgame.h"\n' >> "$work/inner/battle/loop.cpp"
printf '// A battle file nobody placed.\n' > "$work/inner/battle/extra.cpp"
if python3 "$root/tools/check-layers" "$work/inner" 2> "$work/inner.err"; then
  fail "includes against the battle's own rows passed"
fi
grep -q 'src/battle/render.cpp:.*includes battle/netbattle.h: battle/netbattle is not in a row' "$work/inner.err" ||
  fail "the drawing's include is not named: $(cat "$work/inner.err")"
grep -q 'src/battle/loop.cpp:.*includes net/netgame.h: net/ is included in battle/ only by' "$work/inner.err" ||
  fail "the loop's include of net/ is not named: $(cat "$work/inner.err")"
grep -q 'src/battle/extra.cpp is in no row of battle' "$work/inner.err" || fail "the unplaced battle file is not named"

# Inside the board folder: the reload reaching back up into the flight (the circle the launcher's
# geometry was taken out of), the drawing including a file of its own row, and a file given no row.
cp -r "$root/src" "$work/board"
printf '#include "board/flight.h"\n' >> "$work/board/board/reload.cpp"
printf '#include "board/matching.h"\n' >> "$work/board/board/drawing.h"
printf '// A board file nobody placed.\n' > "$work/board/board/extra.cpp"
if python3 "$root/tools/check-layers" "$work/board" 2> "$work/board.err"; then
  fail "includes against the board's own rows passed"
fi
grep -q 'src/board/reload.cpp:.*includes board/flight.h: board/flight is not in a row of board' "$work/board.err" ||
  fail "the reload's include of the flight is not named: $(cat "$work/board.err")"
grep -q 'src/board/drawing.h:.*includes board/matching.h: board/matching is not in a row' "$work/board.err" ||
  fail "the drawing's include of its own row is not named: $(cat "$work/board.err")"
grep -q 'src/board/extra.cpp is in no row of board' "$work/board.err" || fail "the unplaced board file is not named"

# A new folder has to be given its place.
cp -r "$root/src" "$work/new"
mkdir "$work/new/extra"
printf '// A module nobody placed.\n' > "$work/new/extra/extra.cpp"
if python3 "$root/tools/check-layers" "$work/new" 2> "$work/new.err"; then
  fail "a file in no layer passed"
fi
grep -q 'src/extra/extra.cpp is in no layer' "$work/new.err" || fail "the unplaced file is not named"
echo "check_layers_planted: all good"
