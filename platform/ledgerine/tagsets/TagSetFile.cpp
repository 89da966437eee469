/*
 * Reads and writes the JSON form of a tag set. Reading narrows step by step: from() loads the
 * file, fromData() bounds and parses the bytes, and decode() checks the top-level object and then
 * turns each entry into a FlatEntry. The first fault throws out of the whole chain, so a caller
 * gets a complete set or none. The functions share no state; the limits are handed down from call
 * to call. encode() goes the other way through the to_json functions of TagSet.
 */
#include <ledgerine/tagsets/TagSetFile.h>

#include <foundation/Error.h>
#include <foundation/FileManager.h>
#include <foundation/JSONCoding.h>
#include <foundation/JSONValue.h>
#include <foundation/URL.h>

#include <nlohmann/json.hpp>

#include <string>

namespace ledgerine {

namespace {

[[noreturn]] void refuseTagSetFile(const std::string& reason) {
    throw foundation::Error(foundation::Error::Code::corruptData, "tag set file: " + reason);
}

// The limit counts bytes, not characters: with the default of 1024, a text of 1024 bytes passes
// and one of 1025 is refused. The result refers into the JSON value, which must outlive it.
const std::string& checkedText(const nlohmann::json& value, std::string_view what,
                               const TagSetFile::Limits& limits) {
    if (!value.is_string()) refuseTagSetFile("\"" + std::string(what) + "\" is not a text");
    const auto& text = value.get_ref<const std::string&>();
    if (text.size() > limits.maxTextLength) refuseTagSetFile("\"" + std::string(what) + "\" is too long");
    return text;
}

TagSet::FlatEntry decodeTagSetEntry(const nlohmann::json& value, std::size_t index,
                                    const TagSetFile::Limits& limits) {
    const std::string where = "entry " + std::to_string(index);
    // The size test comes before begin() is dereferenced, which an empty object could not bear.
    // For {"tagName": {"_0": "EXIF:Make"}} the kind becomes "tagName", the payload {"_0":
    // "EXIF:Make"} and the field "EXIF:Make".
    if (!value.is_object() || value.size() != 1 || !value.begin()->is_object())
        refuseTagSetFile(where + " is not an entry");
    const std::string& kind = value.begin().key();
    const nlohmann::json& payload = *value.begin();
    auto field = payload.find("_0");
    if (payload.size() != 1 || field == payload.end()) refuseTagSetFile(where + " has no single value");
    if (kind == "section") {
        if (!field->is_object()) refuseTagSetFile(where + ": the section is not an object");
        auto name = field->find("name");
        if (name == field->end()) refuseTagSetFile(where + ": the section has no name");
        return TagSet::FlatEntry::section(TagSection(checkedText(*name, "name", limits)));
    }
    if (kind == "tagName") {
        const std::string& rawValue = checkedText(*field, "tagName", limits);
        auto name = tagwright::TagName::fromRawValue(rawValue);
        if (!name) refuseTagSetFile(where + ": \"" + rawValue + "\" is not a tag name");
        return TagSet::FlatEntry::tagName(std::move(*name));
    }
    refuseTagSetFile(where + " is of unknown kind \"" + kind + "\"");
}

nlohmann::json parseBounded(std::string_view bytes, const TagSetFile::Limits& limits) {
    if (bytes.size() > limits.maxBytes)
        refuseTagSetFile("larger than " + std::to_string(limits.maxBytes) + " bytes");
    // The depth is measured on the raw bytes, before the parser builds nested values from them.
    if (foundation::JSONValue::nestsDeeperThan(bytes, limits.maxDepth)) refuseTagSetFile("nested too deep");
    try {
        return nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, true, false);
    } catch (const nlohmann::json::exception& error) {
        refuseTagSetFile(std::string("not JSON (") + error.what() + ")");
    }
}

} // namespace

TagSet TagSetFile::decode(const nlohmann::json& json, const Limits& limits) {
    if (!json.is_object()) refuseTagSetFile("not a tag set");
    auto format = json.find("format");
    if (format == json.end() || !format->is_string() || format->get_ref<const std::string&>() != formatName)
        refuseTagSetFile("not a tag set");
    auto version = json.find("version");
    if (version == json.end() || !version->is_number_integer()) refuseTagSetFile("no version");
    // A version other than 1 gets its own error code and is tested before the entries, so a file
    // of version 2 is reported as unsupported even when its entries have another shape.
    if (*version != currentVersion)
        throw foundation::Error(foundation::Error::Code::unsupportedVersion,
                                "tag set file version " + version->dump());
    auto entries = json.find("entries");
    if (entries == json.end() || !entries->is_array()) refuseTagSetFile("no list of entries");
    if (entries->size() > limits.maxEntries) refuseTagSetFile("too many entries");
    TagSet tagSet;
    tagSet.entries.reserve(entries->size());
    std::size_t index = 0;
    // The index serves the error texts only and counts from 0.
    for (const auto& entry : *entries)
        tagSet.entries.push_back(decodeTagSetEntry(entry, index++, limits));
    return tagSet;
}

TagSetFile TagSetFile::fromData(std::string_view bytes, const Limits& limits) {
    auto json = parseBounded(bytes, limits);
    return TagSetFile{decode(json, limits)};
}

TagSetFile TagSetFile::from(const foundation::URL& jsonURL, const Limits& limits) {
    auto data = foundation::FileManager::contents(jsonURL.path(), limits.maxBytes);
    return fromData(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), limits);
}

std::string TagSetFile::encode(const TagSet& tagSet) {
    return foundation::JSONValue::serialize(nlohmann::json(tagSet), true) + "\n";
}

} // namespace ledgerine
