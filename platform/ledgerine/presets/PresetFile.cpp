/*
 * Turns the bytes of a preset file into groups of presets and back. Reading works from cheap
 * checks to costly ones: size and value count on the raw bytes, then parsing, format, version and
 * text lengths, and last the decoders, which nest file, group, preset and entry. Each decoder
 * extends a text naming its place, so an error says where the fault lies, and one pair of totals
 * runs through them all. Export encodes the groups and reads the result back before it writes.
 */
#include <ledgerine/presets/PresetFile.h>

#include <foundation/Error.h>
#include <foundation/FileManager.h>
#include <foundation/JSONValue.h>
#include <foundation/URL.h>

#include <nlohmann/json.hpp>

#include <string>

namespace ledgerine {

namespace {

// Being noreturn, it lets callers use a value straight after the check that guards it, as field()
// does with its iterator.
[[noreturn]] void refusePresetFile(const std::string& reason) {
    throw foundation::Error(foundation::Error::Code::corruptData, "preset file: " + reason);
}

bool isPlainPart(std::string_view part) {
    if (part.empty() || part.size() > 128) return false;
    for (char c : part) {
        // The ranges are spelled out so that no locale widens them; a space, a colon or a byte of
        // a non-ASCII letter fails.
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_';
        if (!plain) return false;
    }
    return true;
}

bool isPlainTagName(const tagwright::TagName& name) {
    return isPlainPart(name.streamText()) && isPlainPart(name.keyText());
}

// Every text of the file, keys included, within the limit; the depth is bounded before parsing.
void checkTexts(const nlohmann::json& value, const PresetFile::Limits& limits) {
    if (value.is_string()) {
        if (value.get_ref<const std::string&>().size() > limits.maxTextLength)
            refusePresetFile("a text is too long");
        return;
    }
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            // Lengths are in bytes, not characters: with the default limit 16384 pass and 16385 do
            // not. Keys that the decoders ignore are measured too.
            if (it.key().size() > limits.maxTextLength) refusePresetFile("a key is too long");
            checkTexts(it.value(), limits);
        }
    } else if (value.is_array()) {
        for (const auto& element : value)
            checkTexts(element, limits);
    }
}

// The reference points into the parsed tree and lives only as long as it. A key holding null
// counts as present, and it is left to the caller to refuse its type.
const nlohmann::json& field(const nlohmann::json& object, std::string_view key, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) refusePresetFile(where + " has no \"" + std::string(key) + "\"");
    return *it;
}

const std::string& textField(const nlohmann::json& object, std::string_view key, const std::string& where) {
    const nlohmann::json& value = field(object, key, where);
    // Tested before get_ref, which would otherwise throw the JSON library's own exception. An
    // empty text passes.
    if (!value.is_string()) refusePresetFile(where + ": \"" + std::string(key) + "\" is not a text");
    return value.get_ref<const std::string&>();
}

const nlohmann::json& arrayField(const nlohmann::json& object, std::string_view key,
                                 const std::string& where) {
    const nlohmann::json& value = field(object, key, where);
    if (!value.is_array()) refusePresetFile(where + ": \"" + std::string(key) + "\" is not a list");
    return value;
}

tagwright::TagName decodeTagName(const std::string& text, const std::string& where,
                                 const PresetFile::Limits& limits) {
    // Comes before the message that quotes the name, which keeps that quote short. Both limits
    // apply: two parts of 128 bytes and the colon make 257, over the default 256.
    if (text.size() > limits.maxTagNameLength) refusePresetFile(where + ": the tag name is too long");
    auto name = tagwright::TagName::fromRawValue(text);
    if (!name || !isPlainTagName(*name)) refusePresetFile(where + ": \"" + text + "\" is not a tag name");
    return *name;
}

PresetItemEntry decodeEntry(const nlohmann::json& json, const std::string& where,
                            const PresetFile::Limits& limits) {
    if (!json.is_object()) refusePresetFile(where + " is not an entry");
    tagwright::TagName name = decodeTagName(textField(json, "tagName", where), where, limits);
    PresetEdition edition;
    // Reading an edition can fail with either library's exception; both leave here as corruptData
    // with the entry's place.
    try {
        edition = field(json, "edition", where).get<PresetEdition>();
    } catch (const foundation::Error& error) {
        refusePresetFile(where + ": " + error.context());
    } catch (const nlohmann::json::exception& error) {
        // Tag names inside an edition fail as the JSON library's errors.
        refusePresetFile(where + ": " + error.what());
    }
    // The edition's own reading does not apply this file's rules for names, so the copied tag goes
    // through the same check as the entry's. Only the check matters; the returned name is dropped.
    if (const auto* copy = edition.copyTagValueSettings())
        decodeTagName(copy->tagName.rawValue(), where + " (copied tag)", limits);
    return PresetItemEntry(std::move(name), std::move(edition));
}

// Totals for the whole file, passed by reference through every group, so that many small groups
// cannot add up to more than the limits.
struct Counts {
    std::size_t presets{0};
    std::size_t entries{0};
};

foundation::Ref<PresetItem> decodePreset(const nlohmann::json& json, const std::string& where,
                                         const PresetFile::Limits& limits, Counts& counts) {
    if (!json.is_object()) refusePresetFile(where + " is not a preset");
    if (++counts.presets > limits.maxPresets) refusePresetFile("too many presets");
    const nlohmann::json& entries = arrayField(json, "entries", where);
    // Added before anything is reserved or decoded: with 99990 entries so far, a list of 20 makes
    // 100010 and is refused at once.
    counts.entries += entries.size();
    if (counts.entries > limits.maxEntries) refusePresetFile("too many entries");
    std::vector<PresetItemEntry> decoded;
    decoded.reserve(entries.size());
    // Places count from 0: "group 0, preset 2, entry 5" is the sixth entry of the first group's
    // third preset.
    std::size_t index = 0;
    for (const auto& entry : entries)
        decoded.push_back(decodeEntry(entry, where + ", entry " + std::to_string(index++), limits));
    return foundation::make<PresetItem>(textField(json, "name", where), textField(json, "detail", where),
                                        std::move(decoded));
}

foundation::Ref<PresetGroup> decodeGroup(const nlohmann::json& json, const std::string& where,
                                         const PresetFile::Limits& limits, Counts& counts) {
    if (!json.is_object()) refusePresetFile(where + " is not a group");
    std::vector<foundation::Ref<PresetItem>> presets;
    std::size_t index = 0;
    for (const auto& preset : arrayField(json, "presets", where))
        presets.push_back(
            decodePreset(preset, where + ", preset " + std::to_string(index++), limits, counts));
    return foundation::make<PresetGroup>(textField(json, "name", where), textField(json, "detail", where),
                                         std::move(presets));
}

nlohmann::json encodePreset(const PresetItem& preset) {
    nlohmann::json entries = nlohmann::json::array();
    for (const PresetItemEntry& entry : preset.entries())
        entries.push_back(entry);
    // Each inner pair starts with a text, which makes the JSON library build an object here, not
    // an array of arrays.
    return {{"name", preset.name()}, {"detail", preset.detail()}, {"entries", std::move(entries)}};
}

} // namespace

PresetFile::PresetFile(std::optional<std::string> description,
                       std::vector<foundation::Ref<PresetGroup>> groups)
    : m_description(std::move(description)), m_groups(std::move(groups)) {
    // encode() dereferences every group, so null ones must not get in.
    std::erase(m_groups, nullptr);
}

PresetFile PresetFile::fromData(std::string_view bytes, const Limits& limits) {
    if (bytes.size() > limits.maxBytes)
        refusePresetFile("larger than " + std::to_string(limits.maxBytes) + " bytes");
    // The byte limit alone is not enough: 8 MiB of "0," would hold about four million values, each
    // far larger in memory than its two bytes. Hence the count is bounded before the parser builds
    // anything.
    if (foundation::JSONValue::valueCountBound(bytes) > limits.maxValues) refusePresetFile("too many values");
    nlohmann::json json;
    try {
        json = foundation::JSONValue::parse(bytes, {limits.maxBytes, limits.maxDepth});
    } catch (const foundation::Error& error) {
        refusePresetFile("not JSON (" + error.context() + ")");
    }
    if (!json.is_object()) refusePresetFile("not a preset file");
    auto format = json.find("format");
    // The type test must come before get_ref, which throws on anything but a text.
    if (format == json.end() || !format->is_string() || format->get_ref<const std::string&>() != formatName)
        refusePresetFile("not a preset file");
    auto version = json.find("version");
    // A version such as 1.5 or "1" counts as none.
    if (version == json.end() || !version->is_number_integer()) refusePresetFile("no version");
    // Has its own error code, so a caller can tell another version from a damaged file. It
    // precedes the checks of the content, whose layout may differ in that version.
    if (*version != currentVersion)
        throw foundation::Error(foundation::Error::Code::unsupportedVersion,
                                "preset file version " + version->dump());
    // The decoders do not measure names and details themselves; they rely on this pass having run.
    checkTexts(json, limits);

    std::optional<std::string> description;
    // Null and a missing key both mean no description, while "" is kept as an empty one.
    if (auto found = json.find("description"); found != json.end() && !found->is_null()) {
        if (!found->is_string()) refusePresetFile("the description is not a text");
        description = found->get<std::string>();
    }
    const nlohmann::json& groups = arrayField(json, "groups", "the file");
    if (groups.size() > limits.maxGroups) refusePresetFile("too many groups");
    std::vector<foundation::Ref<PresetGroup>> decoded;
    Counts counts;
    std::size_t index = 0;
    for (const auto& group : groups)
        decoded.push_back(decodeGroup(group, "group " + std::to_string(index++), limits, counts));
    return PresetFile(std::move(description), std::move(decoded));
}

PresetFile PresetFile::from(const foundation::URL& jsonURL, const Limits& limits) {
    const foundation::Data data = foundation::FileManager::contents(jsonURL.path(), limits.maxBytes);
    // The view borrows the bytes of data, which must stay alive until fromData returns.
    return fromData(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), limits);
}

std::string PresetFile::encode() const {
    nlohmann::json groups = nlohmann::json::array();
    for (const auto& group : m_groups) {
        nlohmann::json presets = nlohmann::json::array();
        for (const auto& preset : group->presets())
            presets.push_back(encodePreset(*preset));
        groups.push_back(
            {{"name", group->name()}, {"detail", group->detail()}, {"presets", std::move(presets)}});
    }
    nlohmann::json json = {{"format", formatName}, {"version", currentVersion}};
    // Without a description the key is left out, and it reads back as none.
    if (m_description) json["description"] = *m_description;
    json["groups"] = std::move(groups);
    return foundation::JSONValue::serialize(json, true) + "\n";
}

void PresetFile::exportTo(const foundation::URL& url) const {
    bool isDirectory = false;
    if (foundation::FileManager::fileExists(url.path(), isDirectory) && isDirectory)
        throw foundation::Error(foundation::Error::Code::invalidPath, url.path() + " is a folder");
    // Encoding and the trial read both finish before the target is touched, so a failure in either
    // leaves it as it was. The trial uses the default limits: 1001 groups cannot be exported.
    const std::string text = encode();
    // An export that could not be imported again is no export.
    fromData(text);
    foundation::FileManager::writeAtomically(url.path(), text);
}

} // namespace ledgerine
