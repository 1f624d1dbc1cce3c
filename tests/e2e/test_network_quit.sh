#!/usr/bin/env bash
# SIGTERM while a network match holds the game: waiting for a client on the host page, waiting for an
# opening a peer never deals, and in the middle of a battle with a peer that answers every packet. Each
# time the game exits with status 0 within a moment, its receiver thread ended first: nothing is printed
# after "MyAtExit: entered". The peer is a small script on 127.0.0.1, port 9714.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_start_xvfb

peer_pid=""
stop_peer()
{
    if [ -n "$peer_pid" ]; then
        kill "$peer_pid" 2>/dev/null
        wait "$peer_pid" 2>/dev/null
        peer_pid=""
    fi
}
trap 'stop_peer; e2e_cleanup' EXIT

# start_peer MODE: "silent" accepts and never deals; "battle" deals the opening, then answers each of
# our packets with a quiet one (launcher loaded, pointing up, nothing landed, playing).
start_peer()
{
    /usr/bin/python3 - "$1" >"$E2E_TMP/peer.log" 2>&1 <<'PEER' &
import socket, struct, sys, time
mode = sys.argv[1]
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 9714))
server.listen(1)
print("listening", flush=True)
link, _ = server.accept()
print("accepted", flush=True)
if mode == "silent":
    time.sleep(120)
    sys.exit(0)
opening = [0, 1, 2, 3, 4, 5, 6, 7, 2, 3, 4, 5, 6, 7, 0, 4, 5, 6, 7, 0, 1, 2, 3, 6, 7, 0, 1, 2, 3, 4]
link.sendall(struct.pack("<30i", *opening))
quiet = struct.pack("<hhbbbbbbbbh8bbb", 152, 392, 1, 2, 0, -1, -1, -1, 0, 0, 90, *([-1] * 8), 0, 0)
packets = 0
while True:
    data = b""
    while len(data) < 24:
        more = link.recv(24 - len(data))
        if not more:
            sys.exit(0)
        data += more
    link.sendall(quiet)
    packets += 1
    if packets == 30:
        print("exchanging", flush=True)
PEER
    peer_pid=$!
    e2e_wait_until "the scripted peer to listen: $(cat "$E2E_TMP/peer.log")" "$E2E_PATIENCE" \
        grep -q listening "$E2E_TMP/peer.log"
}

# to_network_page BUTTON_X: MULTIPLAYER and LAN/NET BATTLE, then HOST SERVER (207) or JOIN SERVER (112).
to_network_page()
{
    for page in multiplayer network; do
        e2e_pointer_to 207 120
        e2e_menu_key space
    done
    e2e_pointer_to "$1" 120
    e2e_menu_key space
}

# join_local_peer: 127.0.0.1 typed on the join page, each key held until the address shows it, and
# CONNECT held until the match begins.
join_local_peer()
{
    to_network_page 112
    local key
    for key in 1 2 7 period 0 period 0 period 1; do
        e2e_game_screenshot "$E2E_TMP/address_before.png"
        e2e_hold_until "$key" "the address to take $key" \
            e2e_shot_differs "$E2E_TMP/address_before.png" "$E2E_TMP/address.png" 200x20+96+94 5
    done
    e2e_pointer_to 160 162
    e2e_hold_until space "the match to begin" e2e_printed "main: returned from MainMenu()" 1
}

# terminate_within CASE: SIGTERM, then the exit, its status, its time and the last line printed.
terminate_within()
{
    local start end elapsed last
    start=$(date +%s%N)
    kill -TERM "$E2E_GAME_PID"
    while kill -0 "$E2E_GAME_PID" 2>/dev/null; do
        sleep 0.01
        end=$(date +%s%N)
        [ $(((end - start) / 1000000)) -lt 10000 ] || e2e_fail "$1: the game did not end within 10 s of SIGTERM"
    done
    end=$(date +%s%N)
    wait "$E2E_GAME_PID"
    E2E_STATUS=$?
    E2E_GAME_PID=""
    elapsed=$(((end - start) / 1000000))
    echo "$1: exit status $E2E_STATUS, $elapsed ms after SIGTERM"
    [ "$E2E_STATUS" -eq 0 ] || e2e_fail "$1: exit status $E2E_STATUS"
    # Within a second on an idle machine; the bound leaves room for a loaded one.
    [ "$elapsed" -lt 3000 ] || e2e_fail "$1: $elapsed ms from SIGTERM to the exit"
    last=$(tail -n 1 "$E2E_OUT")
    [ "$last" = "MyAtExit: entered" ] || e2e_fail "$1: '$last' was printed after the exit handler"
    if grep -q "Network error" "$E2E_OUT"; then
        e2e_fail "$1: a network error was reported on quitting"
    fi
}

start_game()
{
    : >"$E2E_OUT"
    : >"$E2E_ERR"
    # Every start with nothing kept: the join page opens empty, not with the address typed last time.
    XDG_DATA_HOME="$(mktemp -d -p "$E2E_TMP")"
    export XDG_DATA_HOME
    e2e_start_game "$PWD"
    e2e_wait_line "MainMenu: returned from display_AddFill"
}

# Waiting for a client on the host page.
start_game
to_network_page 207
convert gfx/background/plage_2j.jpg "$E2E_TMP/host_background.png"
e2e_wait_matches "$E2E_TMP/host_background.png" "$E2E_TMP/host.png" "$E2E_MENU_BAND" 1500 "the host page"
terminate_within "waiting for a client"

# Waiting for an opening that never comes.
start_peer silent
start_game
join_local_peer
# Connected: the game now waits for the opening.
e2e_wait_until "the game to connect" "$E2E_PATIENCE" grep -q accepted "$E2E_TMP/peer.log"
terminate_within "waiting for the opening"
stop_peer

# In the middle of a battle.
start_peer battle
start_game
join_local_peer
e2e_wait_until "the battle to start" "$E2E_PATIENCE" grep -q exchanging "$E2E_TMP/peer.log"
terminate_within "in a battle"
stop_peer
echo "PASS"
