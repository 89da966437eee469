/*
 * Supplies the built-in tag set for images and writes tag sets out. The built-in set starts as a
 * static table of section titles and raw tag names, which is resolved against the catalogue and
 * flattened into one list, each section entry followed by its tags. Export checks what stands at
 * the target path before handing the encoded set to an atomic write. The JSON form holds a format
 * name and a version beside the entries.
 */
#include <ledgerine/tagsets/TagSet.h>

#include <ledgerine/tagsets/TagSetFile.h>

#include <foundation/Error.h>
#include <foundation/FileManager.h>
#include <foundation/JSONCoding.h>
#include <foundation/URL.h>

#include <tagwright/TagItem.h>

#include <sys/stat.h>

#include <cerrno>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace ledgerine {

namespace {

// Holds views only: the characters and the list's array belong to the static table below, and
// copying a section does not copy its names.
struct BuiltInSection {
    std::string_view title;
    std::initializer_list<std::string_view> tagNames;
};

// The principal tags of each stream family, in the order a reader looks for them.
const BuiltInSection imageSections[] = {
    {"EXIF", {"EXIF:Make",           "EXIF:Model",        "EXIF:LensModel",          "EXIF:DateTimeOriginal",
              "EXIF:CreateDate",     "EXIF:ModifyDate",   "EXIF:OffsetTimeOriginal", "EXIF:ExposureTime",
              "EXIF:FNumber",        "EXIF:ISO",          "EXIF:ExposureProgram",    "EXIF:FocalLength",
              "EXIF:Flash",          "EXIF:WhiteBalance", "EXIF:Orientation",        "EXIF:ImageDescription",
              "EXIF:Artist",         "EXIF:Copyright",    "EXIF:Software",           "EXIF:ExifImageWidth",
              "EXIF:ExifImageHeight"}},
    {"GPS",
     {"GPS:GPSLatitudeRef", "GPS:GPSLatitude", "GPS:GPSLongitudeRef", "GPS:GPSLongitude",
      "GPS:GPSAltitudeRef", "GPS:GPSAltitude", "GPS:GPSDateStamp", "GPS:GPSTimeStamp",
      "GPS:GPSImgDirectionRef", "GPS:GPSImgDirection", "GPS:GPSMapDatum"}},
    {"IPTC",
     {"IPTC:ObjectName", "IPTC:Headline", "IPTC:Caption-Abstract", "IPTC:Keywords", "IPTC:By-line",
      "IPTC:Credit", "IPTC:Source", "IPTC:CopyrightNotice", "IPTC:DateCreated", "IPTC:TimeCreated",
      "IPTC:Sub-location", "IPTC:City", "IPTC:Province-State", "IPTC:Country-PrimaryLocationName",
      "IPTC:Country-PrimaryLocationCode", "IPTC:SpecialInstructions"}},
    {"XMP",
     {"XMP-dc:Title", "XMP-dc:Description", "XMP-dc:Subject", "XMP-dc:Creator", "XMP-dc:Rights",
      "XMP-xmp:Rating", "XMP-xmp:Label", "XMP-xmp:CreateDate", "XMP-xmp:ModifyDate", "XMP-xmp:CreatorTool",
      "XMP-photoshop:DateCreated", "XMP-photoshop:Headline", "XMP-photoshop:Credit", "XMP-photoshop:City",
      "XMP-photoshop:State", "XMP-photoshop:Country", "XMP-exif:DateTimeOriginal"}},
    {"QuickTime",
     {"QuickTime:CreateDate", "QuickTime:ModifyDate", "QuickTime:Duration", "Keys:CreationDate", "Keys:Make",
      "Keys:Model", "Keys:Software", "Keys:GPSCoordinates", "ItemList:Title", "ItemList:Artist",
      "ItemList:Description", "ItemList:Genre", "UserData:GPSCoordinates"}},
    {"Property List",
     {"PLIST:DateTimeOriginal", "PLIST:Duration", "PLIST:GPSLatitude", "PLIST:GPSLongitude", "PLIST:Cast",
      "PLIST:Codirectors", "PLIST:Directors", "PLIST:Producers", "PLIST:Screenwriters", "PLIST:Studio"}},
    {"File",
     {"File:FileName", "File:Directory", "File:FileSize", "File:FileModifyDate", "File:FileType",
      "File:MIMEType", "File:ImageWidth", "File:ImageHeight"}},
};

// The header is added before its tags are looked up, so a section stays in the set even when the
// catalogue knows none of its names.
TagSet makeImagesTagSet() {
    TagSet set;
    for (const auto& section : imageSections) {
        set.entries.push_back(TagSet::FlatEntry::section(TagSection(std::string(section.title))));
        // Picked from the catalogue by name, so that a tag a newer catalogue drops is left out rather than
        // listed as unknown.
        for (auto rawValue : section.tagNames)
            if (const auto* item = tagwright::TagItem::item(rawValue))
                set.entries.push_back(TagSet::FlatEntry::tagName(item->name()));
    }
    return set;
}

} // namespace

const TagSet& TagSet::forImages() {
    // Built on the first call, so the catalogue is consulted then and not at program start. C++
    // runs this initialization once even when several threads arrive together, and the reference
    // stays valid for the program.
    static const TagSet set = makeImagesTagSet();
    return set;
}

// Throws before writing anything when the path is empty or occupied by something that may not be
// replaced.
void TagSet::exportTo(const foundation::URL& url) const {
    const std::string& path = url.path();
    if (path.empty()) throw foundation::Error(foundation::Error::Code::invalidPath, path);
    // Only a regular file (or a link, which the rename replaces without touching its target) may be
    // replaced; a folder or a device at the address is the user's and stays.
    struct stat status {};
    // lstat reports on a link itself where stat would follow it, so a link to a folder passes as a
    // link. A failing lstat, as for a path that does not exist yet, passes too and leaves any
    // error to the write.
    if (::lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode))
        throw foundation::Error(foundation::Error::Code::fileExists, path,
                                S_ISDIR(status.st_mode) ? EISDIR : EEXIST);
    // The set is encoded before the write begins, so an encoding that throws leaves an existing
    // file untouched.
    foundation::FileManager::writeAtomically(path, TagSetFile::encode(*this),
                                             foundation::FileManager::Keeping::nothing);
}

// An entry that is not a section must be a tag name, as the second branch dereferences unchecked.
// A section named GPS becomes the case "section" with the payload {"name":"GPS"}.
void to_json(nlohmann::json& json, const TagSet::FlatEntry& entry) {
    if (const auto* section = entry.sectionValue())
        json = foundation::JSONCoding::encodeCase("section", nlohmann::json(*section));
    else
        json = foundation::JSONCoding::encodeCase("tagName", nlohmann::json(*entry.tagNameValue()));
}

void to_json(nlohmann::json& json, const TagSet& tagSet) {
    json = nlohmann::json::object();
    json["format"] = TagSetFile::formatName;
    json["version"] = TagSetFile::currentVersion;
    // Made an array explicitly, so that a set without entries is written as [] and not as null.
    nlohmann::json entries = nlohmann::json::array();
    for (const auto& entry : tagSet.entries)
        entries.push_back(entry);
    json["entries"] = std::move(entries);
}

} // namespace ledgerine
