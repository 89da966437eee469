/*
 * Tags one JPEG through the engine and then duplicates the finished file, so the engine does a
 * single write however many photos are asked for.
 */
#pragma once

#include <ledgerine/engine/ExifToolEngine.h>

#include <platform/ledgerine/Fixtures.h>

#include <filesystem>
#include <string>

// The import benchmarks' folder: `count` copies of one small JPEG that the engine has tagged with EXIF,
// GPS, IPTC and XMP values, named photo-0.jpg, photo-1.jpg, ...
inline void writeTaggedPhotos(const std::filesystem::path& folder, int count) {
    namespace fs = std::filesystem;
    using ledgerine::TagAssignment;
    fs::create_directories(folder);
    const fs::path first = folder / "photo-0.jpg";
    ledgerine::fixtures::writeFile(first, ledgerine::fixtures::bytes(ledgerine::fixtures::jpeg8x8));
    ledgerine::ExifToolEngine::Options options;
    // One write is all this engine is given, so a pool of one is enough.
    options.poolSize = 1;
    ledgerine::ExifToolEngine engine(options);
    // EXIF keeps a latitude as an unsigned number, so the hemisphere needs its own tag: 48.8584
    // with N.
    engine.write(first,
                 {TagAssignment::set("IFD0", "Artist", "Ann"), TagAssignment::set("IFD0", "Make", "Cam"),
                  TagAssignment::set("ExifIFD", "DateTimeOriginal", "2021:06:05 14:03:02"),
                  TagAssignment::set("GPS", "GPSLatitude", "48.8584", TagAssignment::Form::raw),
                  TagAssignment::set("GPS", "GPSLatitudeRef", "N", TagAssignment::Form::raw),
                  TagAssignment::set("IPTC", "City", "Paris"),
                  TagAssignment::setList("XMP-dc", "Subject", {"tower", "night"})});
    // Starts at 1 because photo-0.jpg is the source: a count of 3 adds photo-1.jpg and
    // photo-2.jpg. Without overwrite_existing, copy_file would throw when the folder already holds
    // photos from an earlier run.
    for (int index = 1; index < count; ++index)
        fs::copy_file(first, folder / ("photo-" + std::to_string(index) + ".jpg"),
                      fs::copy_options::overwrite_existing);
}
