/*
 * Turns a JSON array of code and name objects into a hash map keyed by strings such as "FR.84",
 * and answers lookups from it. load() reads the file with a size limit and hands its bytes to
 * read(), which checks the text as a whole and then each entry before storing it. The first bad
 * entry throws, so a partly filled list never reaches the caller. name() joins its two arguments
 * into a key of the same form and looks that up.
 */
#include <mapkit/RegionNames.h>

#include <foundation/Error.h>
#include <foundation/FileManager.h>
#include <foundation/InstallFolders.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <utility>

#ifndef VL_REGIONS_DEFAULT_PATH
#define VL_REGIONS_DEFAULT_PATH ""
#endif

namespace mapkit {

using foundation::Error;

namespace {

bool isUpperLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

bool isCodeCharacter(char c) {
    return isUpperLetter(c) || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// "FR.84": a country's two letters, a dot, and the region's own code of letters and digits.
bool isKey(std::string_view key) {
    constexpr std::size_t longestRegionCode = 20;
    // Two letters, the dot and one character of region code make the least size of 4, which also
    // makes the fixed indexes below valid.
    if (key.size() < 4 || key.size() > 3 + longestRegionCode) return false;
    if (!isUpperLetter(key[0]) || !isUpperLetter(key[1]) || key[2] != '.') return false;
    for (char c : key.substr(3))
        if (!isCodeCharacter(c)) return false;
    return true;
}

// A name goes into a placemark, and from there into a tag: text of a line, no longer than names are.
bool isName(std::string_view name) {
    constexpr std::size_t longestName = 200;
    if (name.empty() || name.size() > longestName) return false;
    for (char c : name) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would count as a control
        // character; the cast lets accented names through.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) return false;
    }
    return true;
}

std::string keyOf(std::string_view countryCode, std::string_view regionCode) {
    std::string key;
    key.reserve(countryCode.size() + 1 + regionCode.size());
    key.append(countryCode).push_back('.');
    key.append(regionCode);
    return key;
}

} // namespace

std::string RegionNames::defaultPath() {
    // A variable that is set but empty counts as unset.
    if (const char* path = std::getenv("VL_REGIONS"); path != nullptr && *path != '\0') return path;
    if (std::string data = foundation::InstallFolders::dataFolder(); !data.empty()) {
        std::string installed = data + "/regions/admin1.json";
        if (foundation::FileManager::fileExists(installed)) return installed;
    }
    return VL_REGIONS_DEFAULT_PATH;
}

RegionNames RegionNames::read(std::string_view text, const std::string& source) {
    const auto fail = [&source](const std::string& what) {
        return Error(Error::Code::corruptData, source + ": " + what);
    };
    if (text.size() > maximumFileSize) throw fail("the region names are too long a text");
    // With exceptions turned off the parser reports bad JSON as a discarded value, so the error
    // thrown can name the source.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) throw fail("the region names are not JSON");
    if (!json.is_array() || json.empty()) throw fail("the region names are no list of regions");
    RegionNames names;
    names.m_names.reserve(json.size());
    for (std::size_t index = 0; index < json.size(); ++index) {
        const auto& entry = json[index];
        const auto what = "region " + std::to_string(index + 1);
        if (!entry.is_object()) throw fail(what + " is no object");
        const auto code = entry.find("code");
        const auto name = entry.find("name");
        if (code == entry.end() || !code->is_string() || !isKey(code->get_ref<const std::string&>()))
            throw fail(what + " has no country and region code");
        if (name == entry.end() || !name->is_string() || !isName(name->get_ref<const std::string&>()))
            throw fail(what + " has no name of a line");
        // When a code comes twice, the later name replaces the earlier one.
        names.m_names.insert_or_assign(code->get<std::string>(), name->get<std::string>());
    }
    return names;
}

RegionNames RegionNames::load(const std::string& path) {
    foundation::Data data = foundation::FileManager::contents(path, maximumFileSize);
    return read(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), path);
}

// Takes the keys and names as given, without the checks that read() makes.
RegionNames RegionNames::fromNames(std::unordered_map<std::string, std::string> namesByKey) {
    RegionNames names;
    names.m_names = std::move(namesByKey);
    return names;
}

// The view points into this object's map, so it must not outlive the object.
std::optional<std::string_view> RegionNames::name(std::string_view countryCode,
                                                  std::string_view regionCode) const {
    if (regionCode.empty()) return std::nullopt;
    const auto found = m_names.find(keyOf(countryCode, regionCode));
    if (found == m_names.end()) return std::nullopt;
    return std::string_view(found->second);
}

} // namespace mapkit
