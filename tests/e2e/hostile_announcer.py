#!/usr/bin/python3
"""A hostile neighbour of the join page: sends, to one address and UDP port, every kind of malformed
announcement (wrong magic, unknown discovery versions, another game version, port 0, wrong lengths,
oversized, names with control bytes, Latin-1 or lower case), then a flood of them at RATE datagrams a
second for SECONDS, then, with --valid NAME, three well-formed announcements of NAME a second apart. Prints what it sent.

Usage: hostile_announcer.py ADDRESS PORT [--rate 10000] [--seconds 10] [--valid NAME]
Only ever run inside a private network namespace of the test (the address is a broadcast address
there).
"""
import argparse
import socket
import struct
import time

MAGIC = b"ZORBIXLA"
GAME_VERSION = bytes([0, 9, 1])
NAME_MAX = 12


def announcement(name=b"EVIL", magic=MAGIC, version=1, game=GAME_VERSION, port=9714, length=None, pad=b""):
    """The game's 27-byte announcement, any field of it replaced."""
    body = name[:NAME_MAX]
    length = len(body) if length is None else length
    data = magic + bytes([version]) + game + struct.pack(">H", port) + bytes([length])
    data += body + b"\0" * (NAME_MAX - len(body))
    return data + pad


def malformed():
    """One of each way an announcement can be wrong, named."""
    valid = announcement()
    return [
        ("wrong magic", announcement(magic=b"ZORBIXLB")),
        ("other protocol", b"M-SEARCH * HTTP/1.1\r\n\r\n"),
        ("discovery version 0", announcement(version=0)),
        ("discovery version 2", announcement(version=2)),
        ("discovery version 255", announcement(version=255)),
        ("another game version", announcement(game=bytes([1, 0, 0]))),
        ("port 0", announcement(port=0)),
        ("empty", b""),
        ("one byte short", valid[:-1]),
        ("one byte more", valid + b"\0"),
        ("oversized", valid * 300),
        ("name length 0", announcement(length=0)),
        ("name length 200", announcement(length=200)),
        ("control bytes", announcement(name=b"EV\x07\x1b[2J")),
        ("a NUL inside", announcement(name=b"EV\0IL")),
        ("lower case", announcement(name=b"evil")),
        ("Latin-1", announcement(name=b"\xe9VIL")),
        ("bytes after the name", announcement(name=b"EVIL")[:-1] + b"X"),
    ]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("address")
    parser.add_argument("port", type=int)
    parser.add_argument("--rate", type=int, default=10000)
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--valid")
    args = parser.parse_args()

    out = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    out.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    out.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 1 << 20)
    target = (args.address, args.port)
    kinds = malformed()
    for _, data in kinds:
        out.sendto(data, target)
    # The flood, paced by the clock in slices of a millisecond's worth.
    sent = 0
    start = time.monotonic()
    end = start + args.seconds
    while True:
        now = time.monotonic()
        if now >= end:
            break
        due = int((now - start) * args.rate)
        while sent < due:
            try:
                out.sendto(kinds[sent % len(kinds)][1], target)
            except (BlockingIOError, OSError):
                pass  # a full send buffer loses a few; the flood goes on
            sent += 1
        time.sleep(0.0005)
    elapsed = time.monotonic() - start
    print(f"hostile: {len(kinds)} kinds, then {sent} datagrams in {elapsed:.1f} s "
          f"({sent / elapsed:.0f} a second)", flush=True)
    if args.valid:
        # As a host would: once a second, so that one lands once the listener has drained the flood.
        for _ in range(3):
            time.sleep(1)
            out.sendto(announcement(name=args.valid.encode("latin-1")), target)
        print(f"hostile: then three valid announcements of {args.valid}, a second apart", flush=True)


if __name__ == "__main__":
    main()
