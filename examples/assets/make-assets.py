#!/usr/bin/env python3
"""Writes the examples' image and sound assets into a folder (default: this script's folder).

Everything is computed here, so the same script gives the same bytes on every machine:
  sprites.png  a 4 x 2 sheet of 16 x 16 cells on magenta (the colour key): four walking frames,
               a grass tile, a brick tile, a coin and a star
  blip.wav     a short falling tone (16-bit mono, 22050 Hz)
  noise.wav    a burst of decaying noise (8-bit mono, 11025 Hz: the loader converts it)
  music.wav    a four-bar loop of a small tune (16-bit stereo, 22050 Hz)

    python3 examples/assets/make-assets.py [OUT_DIR]
"""
import math
import os
import struct
import sys
import wave
import zlib

CELL = 16
KEY = (255, 0, 255)


def write_png(path, width, height, rows):
    """rows: a list of height lists of width (r, g, b) tuples; written as 8-bit RGB."""
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def walker(frame):
    """A little figure: head, body, and legs that swing with the frame."""
    cell = [[KEY] * CELL for _ in range(CELL)]
    skin, shirt, legs = (250, 200, 160), (40, 120, 230), (60, 60, 90)
    for y in range(1, 6):
        for x in range(5, 11):
            cell[y][x] = skin
    cell[3][6] = cell[3][9] = (0, 0, 0)
    for y in range(6, 11):
        for x in range(4, 12):
            cell[y][x] = shirt
    swing = [0, 2, 0, -2][frame]
    for y in range(11, 16):
        cell[y][6 - swing // 2] = cell[y][7 - swing // 2] = legs
        cell[y][8 + swing // 2] = cell[y][9 + swing // 2] = legs
    return cell


def grass():
    return [[(40, 150 + ((x * 7 + y * 13) % 5) * 12, 50) for x in range(CELL)] for y in range(CELL)]


def brick():
    cell = []
    for y in range(CELL):
        row = []
        for x in range(CELL):
            offset = 0 if (y // 4) % 2 == 0 else 4
            mortar = y % 4 == 3 or (x + offset) % 8 == 7
            row.append((200, 200, 190) if mortar else (170, 60, 40))
        cell.append(row)
    return cell


def disc(colour, radius, shape):
    cell = [[KEY] * CELL for _ in range(CELL)]
    for y in range(CELL):
        for x in range(CELL):
            dx, dy = x - 7.5, y - 7.5
            if shape == "coin" and dx * dx + dy * dy <= radius * radius:
                cell[y][x] = colour if dx * dx + dy * dy < (radius - 2) ** 2 else (200, 140, 0)
            elif shape == "star" and abs(dx) + abs(dy) <= radius and min(abs(dx), abs(dy)) < 2.5:
                cell[y][x] = colour
    return cell


def sprite_sheet(path):
    cells = [walker(0), walker(1), walker(2), walker(3), grass(), brick(),
             disc((255, 215, 0), 6.5, "coin"), disc((255, 255, 120), 7.5, "star")]
    rows = []
    for sheet_row in range(2):
        for y in range(CELL):
            rows.append([px for c in range(4) for px in cells[sheet_row * 4 + c][y]])
    write_png(path, 4 * CELL, 2 * CELL, rows)


def write_wav(path, rate, channels, width, frames):
    """frames: a list of tuples of floats in -1..1, one per channel."""
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(width)
        w.setframerate(rate)
        data = bytearray()
        for frame in frames:
            for v in frame:
                if width == 1:
                    data.append(max(0, min(255, int(round(128 + v * 127)))))
                else:
                    data += struct.pack("<h", max(-32767, min(32767, int(round(v * 32767)))))
        w.writeframes(bytes(data))


def blip():
    rate, n = 22050, 3300
    frames, phase = [], 0.0
    for i in range(n):
        phase += 2 * math.pi * (1200 - 700 * i / n) / rate
        frames.append((0.6 * math.sin(phase) * (1 - i / n),))
    return rate, frames


def noise():
    rate, n, state = 11025, 2200, 12345
    frames = []
    for i in range(n):
        state = (state * 1103515245 + 12345) % 2 ** 31
        frames.append(((state / 2 ** 30 - 1) * 0.5 * (1 - i / n) ** 2,))
    return rate, frames


def music():
    rate, beat = 22050, 5512  # a quarter of a second per note
    tune = [0, 4, 7, 12, 7, 4, 0, -5, -3, 0, 4, 9, 4, 0, -3, -5]
    frames = []
    for note_index, semitone in enumerate(tune):
        freq = 330 * 2 ** (semitone / 12)
        bass = 110 * 2 ** ((tune[note_index // 4 * 4]) / 12)
        for i in range(beat):
            t = i / rate
            env = min(1.0, i / 200) * (1 - i / beat) ** 0.5
            lead = 0.3 * env * math.sin(2 * math.pi * freq * t)
            low = 0.2 * math.sin(2 * math.pi * bass * (note_index * beat + i) / rate)
            frames.append((lead + low, 0.6 * lead + low))
    return rate, frames


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(out, exist_ok=True)
    sprite_sheet(os.path.join(out, "sprites.png"))
    rate, frames = blip()
    write_wav(os.path.join(out, "blip.wav"), rate, 1, 2, frames)
    rate, frames = noise()
    write_wav(os.path.join(out, "noise.wav"), rate, 1, 1, frames)
    rate, frames = music()
    write_wav(os.path.join(out, "music.wav"), rate, 2, 2, frames)


if __name__ == "__main__":
    main()
