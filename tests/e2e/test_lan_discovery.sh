#!/usr/bin/env bash
# Two games find each other on a local network of their own: two private network namespaces joined by
# a veth pair (10.77.0.1/24 and 10.77.0.2/24), made here and removed on any exit, one game in each
# (their machines named lan-Host_1.example and joiner). The joiner opens JOIN SERVER with an empty
# address; the host opens HOST SERVER, and within 3 s the joiner lists LAN-HOST1 at 10.77.0.1 and
# has that address in its field; the host leaves its page and the list empties within 4 s. The host
# waits again, one CONNECT starts the battle, and each side's shots show in the other's mirror.
# Then a hostile neighbour (tests/e2e/hostile_announcer.py) sends the joiner's page every kind of
# malformed announcement and a flood of 10,000 a second for 10 s: nothing of it shows, the page keeps
# its pace (the pointer's speed) and its processor time stays small, both measured before and during
# the flood, the valid announcement sent after it is listed, and leaving the page counts what was
# ignored. Needs root (ip netns); without it
# the test is skipped. Set E2E_SHOTS to a directory to keep the screenshots.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
shots="${E2E_SHOTS:-$E2E_TMP}"
if [ "$(id -u)" -ne 0 ] || ! command -v ip >/dev/null || ! command -v unshare >/dev/null; then
    echo "SKIP: network namespaces need root, ip and unshare"
    exit 77
fi

# Screen areas, game pixels: the address field, the list on both sides of CONNECT, everything under
# the title (the pointer stays off every element there), the fields of a battle.
address=200x20+96+94
list=320x75+0+124
page=320x150+0+85
left_bubbles=128x120+20+20
right_bubbles=128x120+172+20
fields=280x120+20+20

ns_host="zbx-host-$$"
ns_join="zbx-join-$$"
host_game=""
join_game=""
host_xvfb=""

cleanup_lan()
{
    [ -z "$host_game" ] || e2e_stop_process "$host_game"
    [ -z "$join_game" ] || e2e_stop_process "$join_game"
    [ -z "$host_xvfb" ] || kill "$host_xvfb" 2>/dev/null
    # Removing a namespace removes its end of the veth pair, and with it the other end.
    ip netns delete "$ns_host" 2>/dev/null
    ip netns delete "$ns_join" 2>/dev/null
    e2e_cleanup
}
trap cleanup_lan EXIT

ip netns add "$ns_host" || e2e_fail "cannot make a network namespace"
ip netns add "$ns_join" || e2e_fail "cannot make a network namespace"
ip link add "zh$$" netns "$ns_host" type veth peer name "zj$$" netns "$ns_join" || e2e_fail "no veth pair"
ip -n "$ns_host" addr add 10.77.0.1/24 broadcast 10.77.0.255 dev "zh$$"
ip -n "$ns_join" addr add 10.77.0.2/24 broadcast 10.77.0.255 dev "zj$$"
for ns in "$ns_host" "$ns_join"; do
    ip -n "$ns" link set lo up
done
ip -n "$ns_host" link set "zh$$" up
ip -n "$ns_join" link set "zj$$" up

# Two X servers in this namespace (the games reach them through their sockets in /tmp/.X11-unix).
e2e_start_xvfb
host_display="$DISPLAY"
host_xvfb="$E2E_XVFB_PID"
E2E_XVFB_PID=""
rm -f "$E2E_TMP/display"
e2e_start_xvfb
join_display="$DISPLAY"
host_out="$E2E_TMP/host_stdout.txt"
host_err="$E2E_TMP/host_stderr.txt"
join_out="$E2E_TMP/join_stdout.txt"
join_err="$E2E_TMP/join_stderr.txt"

# start_in_namespace NS MACHINE DISPLAY OUT ERR: the game in network namespace NS, on a machine named
# MACHINE (a UTS namespace of its own), with discovery on; every step execs the next, so that $! is
# the game.
start_in_namespace()
{
    DISPLAY="$3" ZORBIX_DISCOVERY=1 ip netns exec "$1" unshare --uts sh -c 'printf %s "$0" >/proc/sys/kernel/hostname && exec "$1"' \
        "$2" "$E2E_GAME" >"$4" 2>"$5" &
}
start_in_namespace "$ns_host" lan-Host_1.example "$host_display" "$host_out" "$host_err"
host_game=$!
start_in_namespace "$ns_join" joiner "$join_display" "$join_out" "$join_err"
join_game=$!

on_host()
{
    DISPLAY="$host_display" E2E_OUT="$host_out" E2E_ERR="$host_err" E2E_GAME_PID="$host_game" "$@"
}
on_joiner()
{
    DISPLAY="$join_display" E2E_OUT="$join_out" E2E_ERR="$join_err" E2E_GAME_PID="$join_game" "$@"
}
on_host e2e_wait_line "MainMenu: returned from display_AddFill"
on_joiner e2e_wait_line "MainMenu: returned from display_AddFill"

# now_ms: the clock, in milliseconds.
now_ms()
{
    echo $(($(date +%s%N) / 1000000))
}

# The joiner opens JOIN SERVER: its address field is empty (no address kept yet), its list too.
export DISPLAY="$join_display" E2E_OUT="$join_out" E2E_ERR="$join_err" E2E_GAME_PID="$join_game"
for step in multiplayer network; do
    e2e_pointer_to 207 120
    e2e_menu_key space
done
e2e_pointer_to 112 120
e2e_menu_key space "the join page" e2e_shot_differs "$E2E_TMP/page_before.png" "$E2E_TMP/join_open.png" \
    "$E2E_MENU_BUTTONS" 1000
e2e_pointer_to 40 70 # off every element: neither list nor button lights up
e2e_wait_still "$shots/join_empty.png" "$page" "the join page"

echo "[$SECONDS s]"
# The host opens HOST SERVER; the joiner hears it within 3 s.
export DISPLAY="$host_display" E2E_OUT="$host_out" E2E_ERR="$host_err" E2E_GAME_PID="$host_game"
for step in multiplayer network; do
    e2e_pointer_to 207 120
    e2e_menu_key space
done
e2e_pointer_to 207 120
e2e_menu_key space "the host page announcing" e2e_printed \
    "discovery: announcing LAN-HOST1, TCP port 9714, on UDP port 9714 to 10.77.0.255" 1
announced=$(now_ms)
export DISPLAY="$join_display" E2E_OUT="$join_out" E2E_ERR="$join_err" E2E_GAME_PID="$join_game"
e2e_wait_line "discovery: heard LAN-HOST1 at 10.77.0.1"
heard=$(now_ms)
e2e_wait_changed "$shots/join_empty.png" "$shots/join_found.png" "$list" 200 "the host in the joiner's list"
e2e_wait_changed "$shots/join_empty.png" "$shots/join_found.png" "$address" 100 "the host's address in the field"
listed=$(now_ms)
echo "heard $((heard - announced)) ms after the host page announced, on screen after $((listed - announced)) ms"
[ $((heard - announced)) -le 3000 ] || e2e_fail "the host was heard only after $((heard - announced)) ms"
/usr/bin/python3 "$(dirname "$0")/render_text.py" check "$shots/join_found.png" "$shots/join_empty.png" \
    "LAN-HOST1:3:2:125" "10.77.0.1:5:2:141" "10.77.0.1:7:100:100" ||
    e2e_fail "the list or the field does not show LAN-HOST1 at 10.77.0.1"

echo "[$SECONDS s]"
# The host leaves its page (START): the joiner's list empties within 4 s; the field keeps the address.
export DISPLAY="$host_display" E2E_OUT="$host_out" E2E_ERR="$host_err" E2E_GAME_PID="$host_game"
e2e_game_screenshot "$shots/host_waiting.png"
e2e_hold_until Escape "the host page left" \
    e2e_shot_differs "$shots/host_waiting.png" "$E2E_TMP/host_left.png" "$E2E_MENU_BUTTONS" 1000
left=$(now_ms)
export DISPLAY="$join_display" E2E_OUT="$join_out" E2E_ERR="$join_err" E2E_GAME_PID="$join_game"
e2e_wait_line "discovery: LAN-HOST1 at 10.77.0.1 gone"
emptied=$(now_ms)
e2e_wait_matches "$shots/join_empty.png" "$shots/join_gone.png" "$list" 20 "the joiner's list to empty"
echo "the list emptied $((emptied - left)) ms after the host left its page"
[ $((emptied - left)) -le 4000 ] || e2e_fail "the list emptied only after $((emptied - left)) ms"
e2e_shot_differs "$shots/join_empty.png" "$shots/join_gone.png" "$address" 100 ||
    e2e_fail "the address left the field with the game"

echo "[$SECONDS s]"
# The host waits again; once the joiner hears it, one CONNECT starts the battle on both.
export DISPLAY="$host_display" E2E_OUT="$host_out" E2E_ERR="$host_err" E2E_GAME_PID="$host_game"
e2e_pointer_to 207 120
e2e_menu_key space "the host page again" e2e_printed "discovery: announcing LAN-HOST1, TCP port 9714, on UDP port 9714 to 10.77.0.255" 2
e2e_game_screenshot "$shots/host_waiting.png"
export DISPLAY="$join_display" E2E_OUT="$join_out" E2E_ERR="$join_err" E2E_GAME_PID="$join_game"
e2e_wait_line_count "discovery: heard LAN-HOST1 at 10.77.0.1" 2
e2e_pointer_to 160 162
e2e_game_screenshot "$shots/join_connect.png"
e2e_hold_until space "the battle to start" e2e_printed "main: returned from MainMenu()" 1
on_host e2e_wait_line "main: returned from MainMenu()"
grep -q "^discovery: .* gone$" "$host_out" && e2e_fail "the host heard a game"

echo "[$SECONDS s]"
# Both battles drawn; each side's shot shows in the other's right-hand field.
DISPLAY="$host_display" e2e_wait_changed "$shots/host_waiting.png" "$shots/host_start.png" 320x240+0+0 30000 \
    "the host's battle"
DISPLAY="$host_display" e2e_wait_still "$shots/host_start.png" "$fields" "the host's fields"
DISPLAY="$join_display" e2e_wait_changed "$shots/join_connect.png" "$shots/join_start.png" 320x240+0+0 30000 \
    "the joiner's battle"
DISPLAY="$join_display" e2e_wait_still "$shots/join_start.png" "$fields" "the joiner's fields"
DISPLAY="$host_display" e2e_hold_until space "the host's shot in the joiner's mirror" \
    on_joiner e2e_shot_differs "$shots/join_start.png" "$shots/join_mirror.png" "$right_bubbles" 100
DISPLAY="$join_display" e2e_wait_still "$shots/join_mirror.png" "$fields" "the joiner's fields"
DISPLAY="$host_display" e2e_wait_still "$shots/host_own.png" "$fields" "the host's fields"
DISPLAY="$join_display" e2e_hold_until space "the joiner's shot in the host's mirror" \
    on_host e2e_shot_differs "$shots/host_own.png" "$shots/host_mirror.png" "$right_bubbles" 100
echo "both mirrors follow"

# START on the joiner ends the match on both; the menus come back.
DISPLAY="$join_display" e2e_hold_until Escape "the joiner's menu" on_joiner e2e_printed "in MainMenu" 2
on_host e2e_wait_line_count "in MainMenu" 2

# measure_pass: PASS_MS, the length of one pass of the joiner's page, from how far a held arrow moves
# the pointer (3 steps a pass, 1 logical unit a step for the first 40 steps, 4 from then on), along the
# empty row at y 70 and back; HOLD_DONE, when the arrow was let go.
measure_pass()
{
    e2e_read_mouse_settled
    local from="$E2E_MOUSE_X"
    e2e_hold_exactly Right 0.4
    HOLD_DONE=$(now_ms)
    e2e_read_mouse_settled
    local moved=$((E2E_MOUSE_X - from))
    e2e_pointer_axis x 40
    PASS_MS=$(awk -v m="$moved" 'BEGIN {
        units = 2 * m; steps = units <= 40 ? units : 40 + (units - 40) / 4
        pass = steps > 0 ? 400 * 3 / steps : 9999
        printf "%d\n", pass }')
}

echo "[$SECONDS s]"
# cpu_ms_a_second: the joiner's processor time (user and system) over two seconds, in ms a second.
cpu_ms_a_second()
{
    local ticks before after
    ticks=$(getconf CLK_TCK)
    before=$(awk '{print $14 + $15}' "/proc/$join_game/stat")
    sleep 2
    after=$(awk '{print $14 + $15}' "/proc/$join_game/stat")
    echo $(((after - before) * 1000 / ticks / 2))
}

# The joiner opens JOIN SERVER again (its field holds the address it joined, kept with its progress).
export DISPLAY="$join_display" E2E_OUT="$join_out" E2E_ERR="$join_err" E2E_GAME_PID="$join_game"
e2e_wait_menu_page
e2e_pointer_to 112 120
e2e_menu_key space "the join page" e2e_shot_differs "$E2E_TMP/page_before.png" "$E2E_TMP/join_open.png" \
    "$E2E_MENU_BUTTONS" 1000
e2e_pointer_to 40 70
e2e_wait_still "$shots/join_quiet.png" "$page" "the join page"
measure_pass
quiet_ms=$PASS_MS
quiet_cpu=$(cpu_ms_a_second)

echo "[$SECONDS s]"
# The hostile neighbour, from the host's namespace to the broadcast address: nothing shows while it
# floods, and the page keeps its pace.
ip netns exec "$ns_host" /usr/bin/python3 "$(dirname "$0")/hostile_announcer.py" 10.77.0.255 9714 \
    --rate 10000 --seconds 10 --valid EVIL-TWIN >"$E2E_TMP/hostile.txt" 2>&1 &
hostile=$!
flood_start=$(now_ms)
# quiet_look: the page as it was before the flood, or the valid announcement has come (what it adds
# is checked below).
quiet_look()
{
    e2e_shot_matches "$shots/join_quiet.png" "$shots/join_flood.png" "$page" 20 && return 0
    grep -qx "discovery: heard EVIL-TWIN at 10.77.0.1" "$join_out" ||
        e2e_fail "the flood changed the join page ($E2E_CHANGED pixels)"
}
looks=0
for look in 1 2; do
    sleep 0.5
    quiet_look
    looks=$((looks + 1))
done
cpu_ms_a_second >"$E2E_TMP/flood_cpu.txt" &
cpu_meter=$!
measure_pass
flood_ms=$PASS_MS
wait "$cpu_meter"
flood_cpu=$(cat "$E2E_TMP/flood_cpu.txt")
[ $((HOLD_DONE - flood_start)) -lt 10000 ] || e2e_fail "the flood was over before the page's pace was measured"
while kill -0 "$hostile" 2>/dev/null; do
    quiet_look
    looks=$((looks + 1))
    sleep 0.5
done
wait "$hostile" || e2e_fail "the hostile announcer failed: $(cat "$E2E_TMP/hostile.txt")"
cat "$E2E_TMP/hostile.txt"
echo "the join page unchanged in $looks looks during the flood"
echo "a pass of the join page: $quiet_ms ms before the flood, $flood_ms ms during it"
echo "the joiner's processor time: $quiet_cpu ms a second before the flood, $flood_cpu ms during it"
# A page that waited on the socket would not move the pointer at all; one that read the whole flood
# would take a core. Loose bounds: the machine may be busy with other work.
[ "$flood_ms" -le 100 ] || e2e_fail "the page ran at $flood_ms ms a pass during the flood"
[ "$flood_cpu" -le 500 ] || e2e_fail "the page took $flood_cpu ms of processor time a second during the flood"

# What a valid announcement adds, and only that: its lines in the list, nothing elsewhere.
e2e_wait_line "discovery: heard EVIL-TWIN at 10.77.0.1"
e2e_wait_changed "$shots/join_quiet.png" "$shots/join_valid.png" "$list" 200 "the valid announcement listed"
/usr/bin/python3 "$(dirname "$0")/render_text.py" check "$shots/join_valid.png" "$shots/join_quiet.png" \
    "EVIL-TWIN:3:2:125" "10.77.0.1:5:2:141" || e2e_fail "the list does not show EVIL-TWIN at 10.77.0.1"
[ "$(grep -c '^discovery: heard' "$join_out")" -eq 3 ] ||
    e2e_fail "more was listed than LAN-HOST1 twice and EVIL-TWIN: $(grep '^discovery: heard' "$join_out")"

echo "[$SECONDS s]"
# Leaving the page says what was ignored; both games then quit.
e2e_hold_until Escape "the join page left" e2e_shot_differs "$shots/join_valid.png" "$E2E_TMP/left.png" "$page" 1000
e2e_wait_until "the count of ignored datagrams" "$E2E_PATIENCE" grep -q "^discovery: .* datagrams ignored while listening" "$join_err"
ignored=$(grep "^discovery: .* datagrams ignored while listening" "$join_err")
echo "$ignored"
for kind in "wrong length" "wrong magic" "unknown discovery version" "another game version" "zero port" "bad name"; do
    grep -q "$kind [1-9]" <<<"$ignored" || e2e_fail "no '$kind' counted: $ignored"
done
total=$(sed 's/^discovery: \([0-9]*\) .*/\1/' <<<"$ignored")
[ "$total" -ge 100 ] || e2e_fail "only $total datagrams of the flood were read"
if grep -q "^discovery: heard" "$host_out"; then
    e2e_fail "the host listened: $(grep '^discovery: heard' "$host_out")"
fi

for side in on_joiner on_host; do
    export DISPLAY="$join_display" E2E_OUT="$join_out" E2E_ERR="$join_err" E2E_GAME_PID="$join_game"
    [ "$side" = on_joiner ] || export DISPLAY="$host_display" E2E_OUT="$host_out" E2E_ERR="$host_err" \
        E2E_GAME_PID="$host_game"
    e2e_quit_from_menu "$side"
done
host_game=""
join_game=""
echo "PASS"
