#!/usr/bin/env python3
"""Writes the hostile inputs that bench/hostile_input.sh runs the command on, into the folder given.

Every file is made here from the bundled sample photo or from nothing (Python's standard library only);
the tags that need the engine are written by the script with exiftool.
"""
import os
import struct
import sys
import zlib


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height):
    """An RGB PNG that declares the size given and holds a few bytes of pixels."""
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    raw = b"\0" * (1 + 3 * min(width, 16))
    chunks = [png_chunk(b"IHDR", header)]
    chunks.append(png_chunk(b"IDAT", zlib.compress(raw, 9)))
    chunks.append(png_chunk(b"IEND", b""))
    return b"\x89PNG\r\n\x1a\n" + b"".join(chunks)


def png_whole(width, height):
    """An RGB PNG of the size given whose pixels are all there, black: a couple of megabytes that decode
    into gigabytes."""
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    packer = zlib.compressobj(9)
    row = b"\0" * (1 + 3 * width)
    data = b"".join(packer.compress(row) for _ in range(height)) + packer.flush()
    chunks = [png_chunk(b"IHDR", header), png_chunk(b"IDAT", data), png_chunk(b"IEND", b"")]
    return b"\x89PNG\r\n\x1a\n" + b"".join(chunks)


def png_movie_bomb(movie, width, height):
    """A QuickTime movie of one PNG frame (made by ffmpeg at 16 x 16) made to declare the size given, in
    its sample description and in the frame itself."""
    data = bytearray(movie)
    ihdr = data.find(b"IHDR")
    data[ihdr + 4:ihdr + 12] = struct.pack(">II", width, height)
    data[ihdr + 17:ihdr + 21] = struct.pack(">I", zlib.crc32(bytes(data[ihdr:ihdr + 17])) & 0xFFFFFFFF)
    entry = data.find(b"stsd") + 12
    data[entry + 32:entry + 36] = struct.pack(">HH", width, height)
    return bytes(data)


def tiff(width, height, rows_per_strip, data):
    """A little-endian RGB TIFF, uncompressed, in strips of `rows_per_strip` rows; `data` may be shorter
    than the strips it declares."""
    strips = (height + rows_per_strip - 1) // rows_per_strip
    strip_bytes = [width * 3 * min(rows_per_strip, height - i * rows_per_strip) for i in range(strips)]
    entries = 11
    ifd_end = 8 + 2 + 12 * entries + 4
    bits_at = ifd_end
    offsets_at = bits_at + 6
    counts_at = offsets_at + (4 * strips if strips > 1 else 0)
    data_at = counts_at + (4 * strips if strips > 1 else 0)
    offsets, at = [], data_at
    for size in strip_bytes:
        offsets.append(at)
        at += size

    def entry(tag, kind, count, value):
        return struct.pack("<HHI", tag, kind, count) + value

    def inline_long(value):
        return struct.pack("<I", value)

    def inline_short(value):
        return struct.pack("<HH", value, 0)

    ifd = struct.pack("<H", entries)
    ifd += entry(256, 4, 1, inline_long(width))
    ifd += entry(257, 4, 1, inline_long(height))
    ifd += entry(258, 3, 3, inline_long(bits_at))
    ifd += entry(259, 3, 1, inline_short(1))
    ifd += entry(262, 3, 1, inline_short(2))
    ifd += entry(273, 4, strips, inline_long(offsets[0] if strips == 1 else offsets_at))
    ifd += entry(274, 3, 1, inline_short(1))
    ifd += entry(277, 3, 1, inline_short(3))
    ifd += entry(278, 4, 1, inline_long(rows_per_strip))
    ifd += entry(279, 4, strips, inline_long(strip_bytes[0] if strips == 1 else counts_at))
    ifd += entry(284, 3, 1, inline_short(1))
    ifd += struct.pack("<I", 0)
    out = b"II*\0" + struct.pack("<I", 8) + ifd + struct.pack("<HHH", 8, 8, 8)
    if strips > 1:
        out += struct.pack("<%dI" % strips, *offsets) + struct.pack("<%dI" % strips, *strip_bytes)
    return out + data


def forged_jpeg(sample, progressive):
    """The sample photo with its frame header made to claim 16384 x 16384 pixels (and progressive
    scans): what the decoder allocates is decided by that header, before any scan is read."""
    data = bytearray(sample)
    at = data.find(b"\xff\xc0")
    if progressive:
        data[at + 1] = 0xC2
    data[at + 5:at + 9] = struct.pack(">HH", 16384, 16384)
    return bytes(data)


def main():
    folder, sample_path = sys.argv[1], sys.argv[2]
    with open(sample_path, "rb") as f:
        sample = f.read()

    def write(name, data):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)

    # Long values, as text files that the script writes into copies of the sample photo with the engine.
    write("value-100k-nospace.txt", b"x" * 100_000)
    write("value-1m-nospace.txt", b"x" * 1_000_000)
    write("value-10m-words.txt", b" ".join(b"word%d" % (i % 1000) for i in range(1_400_000))[:10_000_000])
    # 21 MB of real pixels in one-row strips: thousands of strip offsets and a large image to preview.
    width, height = 2048, 3413
    write("large-21mb.tif", tiff(width, height, 1, bytes([90, 140, 200]) * (width * height)))
    # Decompression bombs: tiny files that declare 16384 x 16384 pixels.
    write("bomb-134b.tif", tiff(16384, 16384, 16384, b""))
    write("bomb-png.png", png(16384, 16384))
    write("bomb-progressive.jpg", forged_jpeg(sample, True))
    # A PNG whose pixels are all there: 16,000 x 16,000 of them in about 2 MB.
    write("bomb-png-whole.png", png_whole(16000, 16000))
    # A movie of one 16-bit RGBA PNG frame of 16,000 x 16,000 pixels, from the small one ffmpeg made.
    small = os.path.join(folder, "small-png.mov")
    if os.path.exists(small):
        with open(small, "rb") as f:
            write("bomb-movie.mov", png_movie_bomb(f.read(), 16000, 16000))
    # A photo followed by a gigabyte it never needs (sparse, so it takes no disk).
    write("huge-1gib.jpg", sample)
    os.truncate(os.path.join(folder, "huge-1gib.jpg"), 1 << 30)
    # A 1x1 lossless WebP followed by a gigabyte of zeros, which the engine's library reads without end.
    write("webp-tail-1gib.webp", b"RIFF\x1c\x00\x00\x00WEBPVP8L\x0f\x00\x00\x00\x2f\x00\x00\x00\x00\x07\x10"
          b"\xfd\x8f\xfe\x07\x22\xa2\xff\x01\x00")
    os.truncate(os.path.join(folder, "webp-tail-1gib.webp"), 1 << 30)


if __name__ == "__main__":
    main()
