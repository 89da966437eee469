#!/usr/bin/env bash
# Makes COUNT copies of one 12 MP JPEG tagged as a camera tags its photos, photo-0.jpg, photo-1.jpg, ... in
# DIR: the EXIF of camera-sample.jpg (beside this, see SOURCE.md) with its maker notes and GPS, its
# dimensions those of the new picture, an IFD1 thumbnail and a large preview of that picture (as an MPF
# image after the photo), and XMP and IPTC as a photographer's tools add them. The picture is ffmpeg's test
# pattern with noise, so that it weighs about what a camera's does.
#   bench/camera/camera_photos.sh DIR [COUNT]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
folder="$1"
count="${2:-1}"
for tool in ffmpeg exiftool perl; do
    command -v "$tool" > /dev/null || { echo "making the camera photos needs $tool" >&2; exit 2; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$folder"

ffmpeg -v error -f lavfi -i "testsrc2=size=4000x3000,noise=alls=10:allf=t" -frames:v 1 -q:v 2 "$work/picture.jpg"
ffmpeg -v error -i "$work/picture.jpg" -vf scale=160:120 -q:v 2 "$work/thumbnail.jpg"
ffmpeg -v error -i "$work/picture.jpg" -vf scale=1920:1440 -q:v 4 "$work/preview.jpg"
exiftool -q -overwrite_original -TagsFromFile "$here/camera-sample.jpg" -exif:all -makernotes -gps:all \
    -Orientation=1 -n -ExifImageWidth=4000 -ExifImageHeight=3000 "-ThumbnailImage<=$work/thumbnail.jpg" \
    -Artist="Ann Example" -Copyright="(c) Ann Example" \
    -XMP-dc:Title="Harbour at dusk" -XMP-dc:Description="Boats in the old harbour" -XMP-dc:Creator="Ann Example" \
    -XMP-dc:Subject=harbour -XMP-dc:Subject=boats -XMP-dc:Subject=dusk -XMP-dc:Rights="(c) Ann Example" \
    -XMP-xmp:Rating=4 -XMP-xmp:CreatorTool="Photo Tool 2.1" -XMP-photoshop:City=Stockholm \
    -XMP-photoshop:Country=Sweden -XMP-iptcCore:Location="Old harbour" \
    -IPTC:Keywords=harbour -IPTC:Keywords=boats -IPTC:Keywords=dusk -IPTC:City=Stockholm \
    -IPTC:Country-PrimaryLocationName=Sweden -IPTC:By-line="Ann Example" \
    -IPTC:Caption-Abstract="Boats in the old harbour" -IPTC:CopyrightNotice="(c) Ann Example" \
    -IPTC:ObjectName="Harbour at dusk" "$work/picture.jpg"
perl "$here/with_preview.pl" "$work/picture.jpg" "$work/preview.jpg" "$folder/photo-0.jpg"
for ((index = 1; index < count; index++)); do
    cp "$folder/photo-0.jpg" "$folder/photo-$index.jpg"
done
