#!/usr/bin/env python3
"""Writes the fuzzer's seed corpus: a few whole games in its input format."""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent / "corpus"

SPACE, BACKSPACE, KP_BASE, ROW_BASE = 1, 0, 11, 2  # indexes into the fuzzer's symbol list


def start(tick):
    return struct.pack("<I", tick & 0xFFFFFFFF)


def advance(ms, scale_index=0):
    return bytes([scale_index << 1, ms & 0xFF, ms >> 8 & 0xFF])


def key(index, release=False):
    return bytes([1 | (4 if release else 0), index, 0])


def press(index):
    return key(index) + key(index, release=True)


def game_with_typing(tick):
    out = start(tick) + advance(5) + press(SPACE) + advance(5)
    for digit in range(30):
        out += advance(10, 1) + press(KP_BASE + digit % 10) + advance(3)
        out += press(BACKSPACE) + advance(2) + press(ROW_BASE + (digit * 7) % 10) + advance(4)
    return out


def untouched_game_and_restart(tick):
    out = start(tick) + press(SPACE) + advance(1)
    out += advance(20, 1) * 90  # 18 s: the game ends
    out += press(SPACE) + advance(1) + advance(20, 1) * 20
    return out


def stalls(tick):
    out = start(tick) + press(SPACE) + advance(1)
    for _ in range(3):
        out += advance(65535, 3) + press(SPACE) + advance(1)  # about 3.6 hours each
    return out


SEEDS = {
    "typing": game_with_typing(1000),
    "untouched": untouched_game_and_restart(0),
    "across_2_31": untouched_game_and_restart(2**31 - 5000),
    "across_2_32": game_with_typing(2**32 - 3000),
    "stalls": stalls(123456),
}

if __name__ == "__main__":
    HERE.mkdir(exist_ok=True)
    for name, data in SEEDS.items():
        (HERE / name).write_bytes(data)
