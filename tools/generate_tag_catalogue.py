#!/usr/bin/env python3
"""Builds Tagwright's tag catalogue from the engine's own tag list.

    tools/generate_tag_catalogue.py [--listx FILE] [--output FILE] [--media-types FILE]

Without --listx it runs `exiftool -listx -f -lang en`. The output (by default
platform/tagwright/CatalogueData.inc) is checked in, so that building and unit tests
need no engine. Run it again after an engine upgrade and review the diff.

Beside it, the file types the engine reads whose picture the program shows (host/desktop/
media-types.txt, one MIME type a line, by the names shared-mime-info's own database gives the
file extensions), which the desktop entry offers the command for: the pictures the image source
decodes, the camera raw files the raw renderer reads and the movies the player plays, as
SHOWN_EXTENSIONS lists them. A file the engine reads but the program cannot show (a vector
drawing, a page description) is left out; a test holds the list to the program's code.

A tag name is "stream:key". The stream is the engine group a tag is written through:
  - the family-0 group where a family's tag names are unique: EXIF, IPTC, File, PLIST;
  - GPS on its own (its own directory, and the group the engine knows it by);
  - the family-1 group where one name lives in several places: each XMP namespace
    (XMP-dc, XMP-iptcCore, ...) and the QuickTime places (QuickTime, ItemList, Keys,
    UserData, iTunes, Meta, Track1, Track2).
So "stream:key" is exactly the engine name to write ("-EXIF:Artist=..."), and each item
also records the family-1 group the engine reports it under when reading with -G1
("ExifIFD" for EXIF:DateTimeOriginal), which maps a read tag back to its item.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUTPUT = os.path.join(HERE, "..", "platform", "tagwright", "CatalogueData.inc")
DEFAULT_MEDIA_TYPES = os.path.join(HERE, "..", "host", "desktop", "media-types.txt")
# shared-mime-info's own database, not the merged globs2: the names other installed packages
# add (KDE's image/x-kde-raw for some raw files, say) would make the list depend on the machine.
SHARED_MIME_INFO = "/usr/share/mime/packages/freedesktop.org.xml"
SHARED_MIME_NS = "{http://www.freedesktop.org/standards/shared-mime-info}"

# The extensions whose picture the program shows: the image source's pictures, the raw
# renderer's camera files and the player's movies (graphics' readable types, raw file names
# and movie kinds).
SHOWN_EXTENSIONS = {
    "jpg", "jpeg", "jpe", "png", "tif", "tiff", "heic", "heif", "hif", "avif", "webp", "gif",
    "jxl", "jp2", "j2k", "j2c", "jpc", "jpf", "jpx", "psd", "psb", "bmp", "dib",
    "dng", "cr2", "cr3", "crw", "nef", "nrw", "arw", "sr2", "srf", "orf", "rw2", "rwl", "raf",
    "pef", "srw", "raw", "3fr", "x3f", "dcr", "k25", "kdc", "mrw", "mef", "mos", "erf", "iiq",
    "mov", "mp4", "m4v", "avi", "3gp", "3g2", "mts", "m2ts", "mkv", "webm", "ts",
}

# Streams that come first, in this order; other XMP namespaces follow alphabetically
# before the QuickTime places.
LEADING_STREAMS = [
    "File", "EXIF", "GPS", "IPTC",
    "XMP-x", "XMP-xmp", "XMP-dc", "XMP-photoshop", "XMP-iptcCore", "XMP-iptcExt",
    "XMP-exif", "XMP-exifEX", "XMP-tiff", "XMP-aux", "XMP-xmpRights", "XMP-xmpMM",
    "XMP-xmpDM", "XMP-plus", "XMP-lr", "XMP-crs",
]
TRAILING_STREAMS = ["QuickTime", "ItemList", "Keys", "UserData", "iTunes", "Meta",
                    "Track1", "Track2", "PLIST"]
QUICKTIME_GROUPS = {"QuickTime", "ItemList", "Keys", "UserData", "iTunes", "Meta"}
TRACK_STREAMS = ["Track1", "Track2"]
EXIF_GROUPS = {"IFD0", "ExifIFD", "InteropIFD", "IFD1", "SubIFD", "SubIFD1", "SubIFD2",
               "IFD2"}
FILE_GROUPS = {"File", "System"}

# Pseudo tags of the engine that act on the file or carry whole blocks: not values.
FILE_SKIPPED = {"Geotag", "Geosync", "Geotime", "TestName", "HardLink", "SymLink",
                "ForceWrite", "Trailer", "Adobe", "EXIF", "IPTC", "XMP", "ICC_Profile",
                "CanonVRD", "CanonDR4", "XML", "PreviewImage", "CurrentIPTCDigest",
                "FileSequence"}

COUNTRY_CODE_KEYS = re.compile(r"(CountryCode|Country-PrimaryLocationCode)$")
SPEED_KEYS = {"ExposureTime"}
BOOL_TITLES = [({"no", "off", "false"}, {"yes", "on", "true"})]

INTEGER_TYPES = {"int8u", "int8s", "int16u", "int16s", "int32u", "int32s",
                 "int64u", "int64s"}
REAL_TYPES = {"rational64u": "urational", "rational32u": "urational", "fixed16u": "urational",
              "fixed32u": "urational", "rational64s": "real", "rational32s": "real",
              "fixed16s": "real", "fixed32s": "real", "float": "real", "double": "real",
              "real": "real", "rational": "real"}
SINGLE_NUMBER_ARRAYS = {"GPSLatitude", "GPSLongitude", "GPSDestLatitude", "GPSDestLongitude"}


def stream_for(table, tag, g0, g1):
    """The stream of a tag, or None when the catalogue leaves it out."""
    name = table.get("name")
    if name in ("Exif::Main", "GPS::Main"):
        if g1 == "GPS":
            return "GPS"
        return "EXIF" if g1 in EXIF_GROUPS else None
    if name.startswith("IPTC::"):
        return "IPTC"
    if name == "PLIST::Main":
        return "PLIST"
    if g0 == "XMP" and name.startswith("XMP::") and g1.startswith("XMP-"):
        return g1
    if name.startswith("QuickTime::") and g0 == "QuickTime":
        if g1 in QUICKTIME_GROUPS:
            return g1
        if g1 == "Track#":
            return "Track#"
        return None
    if g0 == "File" and g1 in FILE_GROUPS and tag.get("name") not in FILE_SKIPPED:
        return "File"
    return None


def is_boolean_values(values):
    if len(values) != 2:
        return None
    lowered = [title.strip().lower() for _, title in values]
    for false_titles, true_titles in BOOL_TITLES:
        if lowered[0] in false_titles and lowered[1] in true_titles:
            return [values[0][0], values[1][0]]
        if lowered[1] in false_titles and lowered[0] in true_titles:
            return [values[1][0], values[0][0]]
    return None


def type_for(stream, key, tag, flags, values):
    """(type raw value, boolean spellings or None)."""
    engine_type = tag.get("type")
    g2 = tag.get("g2") or ""
    is_picture = g2 == "Preview" and not re.search(r"(Start|Length|Offset|Size|Valid|Type)$", key)
    if "Binary" in flags or is_picture:
        if is_picture or key.endswith("Image") or key in ("CoverArt", "Picture"):
            return "base64image", None
        return "binary", None
    if key in SPEED_KEYS:
        return "speed", None
    if COUNTRY_CODE_KEYS.search(key) and engine_type in ("string", "?"):
        return "countrycode", None
    if engine_type == "boolean":
        return "boolean", ["False", "True"]
    spellings = is_boolean_values(values) if values else None
    if spellings:
        return "boolean", spellings
    if stream == "GPS" and key == "GPSTimeStamp":
        return "partialtime", None
    if stream == "GPS" and key == "GPSDateStamp":
        return "date", None
    if stream == "IPTC" and engine_type in ("digits", "string") and \
            (g2 == "Time" or engine_type == "digits"):
        if "Date" in key:
            return "date", None
        if "Time" in key:
            return "digitstime", None
    if engine_type == "date":
        return "datetime", None
    if "Date" in key and (g2 == "Time" or stream in ("ItemList", "Keys", "UserData")) \
            and "Offset" not in key and "SubSec" not in key and engine_type not in ("undef",):
        return "datetime", None
    count = int(tag.get("count") or "1")
    if engine_type in INTEGER_TYPES:
        return ("string" if count > 1 else engine_type), None
    if engine_type in REAL_TYPES:
        if count > 1 and key not in SINGLE_NUMBER_ARRAYS:
            return "string", None
        return REAL_TYPES[engine_type], None
    if engine_type == "integer":
        return "integer", None
    return "string", None


def read_values(tag):
    values = tag.find("values")
    if values is None:
        return []
    pairs = []
    for key in values.findall("key"):
        val = key.find("val")
        title = val.text if val is not None and val.text is not None else ""
        pairs.append((key.get("id"), title))
    # Bit masks and odd keys are not choices one can pick from.
    if any(k is None or k.startswith("Bit ") for k, _ in pairs):
        return []
    return pairs


def description(tag):
    for desc in tag.findall("desc"):
        if desc.get("lang", "en") == "en" and desc.text:
            return desc.text
    return tag.get("name")


def build(root):
    items = {}
    order = []
    for table in root.findall("table"):
        g0t, g1t = table.get("g0"), table.get("g1")
        for tag in table.findall("tag"):
            g0 = tag.get("g0") or g0t
            g1 = tag.get("g1") or g1t
            stream = stream_for(table, tag, g0, g1)
            if stream is None:
                continue
            flags = set((tag.get("flags") or "").split(",")) - {""}
            if "Unknown" in flags or tag.get("type") == "struct":
                continue
            key = tag.get("name")
            if not key or ":" in key:
                continue
            streams = TRACK_STREAMS if stream == "Track#" else [stream]
            for s in streams:
                read_group = s if stream == "Track#" else g1
                ident = (s, key)
                writable = tag.get("writable") == "true"
                if ident in items:
                    known = items[ident]
                    # One engine name, several places (e.g. three description atoms):
                    # the entry is writable when any place is.
                    if writable and not known["w"]:
                        known["w"] = 1
                    if read_group not in known["groups"]:
                        known["groups"].append(read_group)
                    continue
                values = read_values(tag)
                type_raw, spellings = type_for(s, key, tag, flags, values)
                entry = {"s": s, "k": key, "d": description(tag), "t": type_raw,
                         "w": 1 if writable else 0,
                         "q": 1 if flags & {"List", "Bag", "Seq"} else 0,
                         "groups": [read_group]}
                if spellings:
                    entry["b"] = spellings
                elif values and type_raw not in ("speed", "countrycode", "boolean"):
                    entry["c"] = [[v, t] for v, t in values]
                items[ident] = entry
                order.append(ident)
    return items, order


def stream_order(streams):
    leading = [s for s in LEADING_STREAMS if s in streams]
    trailing = [s for s in TRAILING_STREAMS if s in streams]
    middle = sorted((s for s in streams if s not in leading and s not in trailing),
                    key=lambda s: (s.lower(), s))
    return leading + middle + trailing


def serialise(items, order):
    streams = stream_order({s for s, _ in order})
    index = {s: i for i, s in enumerate(streams)}
    by_stream = {s: [] for s in streams}
    for ident in order:
        by_stream[ident[0]].append(items[ident])
    rows = []
    for s in streams:
        for e in by_stream[s]:
            row = [index[e["s"]], e["k"], e["d"], e["t"], e["w"] | (e["q"] << 1)]
            extra = {}
            groups = [g for g in e["groups"] if g != e["s"]]
            if groups:
                extra["g"] = groups
            if "c" in e:
                extra["c"] = e["c"]
            if "b" in e:
                extra["b"] = e["b"]
            if extra:
                row.append(extra)
            rows.append(row)
    return {"version": 1, "streams": streams, "items": rows}


def write_inc(data, path, engine_version):
    text = json.dumps(data, ensure_ascii=False, separators=(",", ":"))
    text = text.replace("],[", "],\n[")
    assert ")catalogue\"" not in text
    with open(path, "w", encoding="utf-8") as out:
        out.write("// Generated by tools/generate_tag_catalogue.py from the engine's tag list"
                  f" (ExifTool {engine_version}). Do not edit.\n")
        # Adjacent raw literals, each well under compiler limits.
        chunk = 30000
        lines = text.split("\n")
        buffer = ""
        for line in lines:
            if len(buffer) + len(line) > chunk and buffer:
                out.write('R"catalogue(' + buffer + ')catalogue"\n')
                buffer = ""
            buffer += line + "\n"
        if buffer:
            out.write('R"catalogue(' + buffer + ')catalogue"\n')


def readable_media_types(listf, mime_info):
    """The desktop's MIME types of the engine's readable file extensions whose picture the program shows."""
    extensions = set()
    for line in listf.splitlines()[1:]:
        extensions.update(word.lower() for word in line.split())
    extensions &= SHOWN_EXTENSIONS
    # Each extension's type is the one of the highest weight; between equals, the first.
    by_extension = {}
    for kind in ET.fromstring(mime_info).iter(SHARED_MIME_NS + "mime-type"):
        for glob in kind.iter(SHARED_MIME_NS + "glob"):
            pattern = glob.get("pattern", "")
            weight = int(glob.get("weight", "50"))
            extension = pattern[2:].lower()
            if not pattern.startswith("*.") or any(c in extension for c in "*?["):
                continue
            if by_extension.get(extension, (-1,))[0] >= weight:
                continue
            by_extension[extension] = (weight, kind.get("type"))
    return sorted({by_extension[e][1] for e in extensions if e in by_extension and
                   by_extension[e][1].split("/")[0] in ("image", "video")})


def write_media_types(types, path, engine_version):
    with open(path, "w", encoding="utf-8") as out:
        out.write("# Generated by tools/generate_tag_catalogue.py from the file types the engine reads"
                  f" (ExifTool {engine_version}) whose picture the program shows. Do not edit.\n")
        for mime in types:
            out.write(mime + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--listx", help="a saved `exiftool -listx -f -lang en` output")
    parser.add_argument("--output", default=DEFAULT_OUTPUT)
    parser.add_argument("--media-types", default=DEFAULT_MEDIA_TYPES)
    args = parser.parse_args()
    if args.listx:
        with open(args.listx, "rb") as f:
            xml = f.read()
    else:
        xml = subprocess.run(["exiftool", "-listx", "-f", "-lang", "en"], check=True,
                             stdout=subprocess.PIPE).stdout
    match = re.search(rb"Image::ExifTool ([0-9.]+)", xml[:400])
    version = match.group(1).decode() if match else "unknown"
    root = ET.fromstring(xml)
    items, order = build(root)
    data = serialise(items, order)
    write_inc(data, args.output, version)
    print(f"{len(data['items'])} items in {len(data['streams'])} streams -> {args.output}",
          file=sys.stderr)
    listf = subprocess.run(["exiftool", "-listf"], check=True, stdout=subprocess.PIPE,
                           text=True).stdout
    with open(SHARED_MIME_INFO, "rb") as f:
        types = readable_media_types(listf, f.read())
    write_media_types(types, args.media_types, version)
    print(f"{len(types)} picture and movie types -> {args.media_types}", file=sys.stderr)


if __name__ == "__main__":
    main()
