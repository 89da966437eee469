// The engine's server against the engine's own command, which serves here as the oracle: the same file
// must give the same tags and values, and the same sidecars.
#include "FileTags.h"
#include "Fixtures.h"

#include <ledgerine/engine/ChildProcess.h>
#include <ledgerine/engine/EngineError.h>
#include <ledgerine/engine/EngineOutputParser.h>
#include <ledgerine/engine/ExifToolEngine.h>
#include <ledgerine/engine/SharedEngine.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/tasks/ExportTagValuesTask.h>
#include <ledgerine/tasks/ImportTagEditorsTask.h>
#include <ledgerine/tasks/TaskManager.h>

#include <foundation/RunLoop.h>

#include <foundation/Data.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>

namespace engine_server_integration_tests {

using namespace ledgerine;
using ledgerine::testing::tagIn;
namespace fs = std::filesystem;

namespace {

using json = nlohmann::ordered_json;

// What the command prints for a file, its output and error stream.
std::string command(const std::vector<std::string>& arguments) {
    ChildProcess process;
    process.start("exiftool", arguments);
    std::string output, errors;
    process.readUntil(output, errors, 64u << 20, ChildProcess::Clock::now() + std::chrono::seconds(60),
                      [](const std::string&, const std::string&) { return false; });
    return output;
}

// The command's JSON, with each number kept as the text it printed ("2.80" stays "2.80").
class TextNumbers : public json::json_sax_t {
public:
    json result;

    bool null() override { return add(json(nullptr)); }
    bool boolean(bool value) override { return add(json(value)); }
    bool number_integer(number_integer_t value) override { return add(json(std::to_string(value))); }
    bool number_unsigned(number_unsigned_t value) override { return add(json(std::to_string(value))); }
    bool number_float(number_float_t, const string_t& text) override { return add(json(text)); }
    bool string(string_t& value) override { return add(json(value)); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(json::object()); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(json::array()); }
    bool end_array() override { return close(); }
    bool key(string_t& value) override {
        m_key = value;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    bool open(json value) {
        m_stack.push_back(place(std::move(value)));
        return true;
    }
    bool close() {
        m_stack.pop_back();
        return true;
    }
    bool add(json value) {
        place(std::move(value));
        return true;
    }
    json* place(json value) {
        if (m_stack.empty()) return &(result = std::move(value));
        json& parent = *m_stack.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        parent[m_key] = std::move(value);
        return &parent[m_key];
    }
    std::vector<json*> m_stack;
    std::string m_key;
};

json oracleJSON(const std::string& text) {
    TextNumbers builder;
    EXPECT_TRUE(json::sax_parse(text, &builder)) << text.substr(0, 200);
    return builder.result;
}

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// One oracle value against ours. The command prints true and false bare, and text that is not UTF-8 as
// base64, where the server keeps the text (shown with U+FFFD).
bool sameScalar(const json& oracle, const std::string& ours) {
    if (oracle.is_boolean()) return lower(ours) == (oracle.get<bool>() ? "true" : "false");
    if (!oracle.is_string()) return oracle.dump() == ours;
    const std::string& text = oracle.get_ref<const std::string&>();
    if (text == ours) return true;
    if (text.starts_with("base64:") && !ours.starts_with("base64:")) {
        const auto bytes = foundation::base64Decoded(std::string_view(text).substr(7));
        return bytes && EngineOutputParser::replacingInvalidUTF8(foundation::stringFromData(*bytes)) == ours;
    }
    return false;
}

bool sameValue(const json& oracle, const EngineValue& ours) {
    if (!oracle.is_array()) return !ours.isList && sameScalar(oracle, ours.text);
    if (!ours.isList || ours.items.size() != oracle.size()) return false;
    for (size_t index = 0; index < oracle.size(); ++index)
        if (!sameScalar(oracle[index], ours.items[index])) return false;
    return true;
}

// A csv file of a header row and one row of values, as its columns in order, without the access date
// that moves between two reads.
std::vector<std::pair<std::string, std::string>> csvTable(const std::string& text) {
    std::vector<std::vector<std::string>> lines(1, std::vector<std::string>(1));
    bool quoted = false;
    for (size_t index = 0; index < text.size(); ++index) {
        const char c = text[index];
        if (quoted && c == '"' && index + 1 < text.size() && text[index + 1] == '"') {
            lines.back().back() += '"';
            ++index;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == ',') {
            lines.back().emplace_back();
        } else if (!quoted && c == '\n') {
            lines.emplace_back(1);
        } else {
            lines.back().back() += c;
        }
    }
    std::vector<std::pair<std::string, std::string>> columns;
    EXPECT_TRUE(lines.size() == 3 && lines[2] == std::vector<std::string>(1) &&
                lines[0].size() == lines[1].size())
        << text.substr(0, 200);
    for (size_t column = 0; lines.size() >= 2 && column < lines[0].size() && column < lines[1].size();
         ++column)
        if (lines[0][column] != "System:FileAccessDate")
            columns.emplace_back(lines[0][column], lines[1][column]);
    return columns;
}

// The derived tags, last in both listings, come in an order that depends on which of the library's
// modules are loaded: sorted, so that only the order of the tags stored in the file counts.
template <typename Value>
std::vector<std::pair<std::string, Value>>
withDerivedSorted(std::vector<std::pair<std::string, Value>> entries) {
    const auto derived = std::ranges::find_if(
        entries, [](const auto& entry) { return entry.first.starts_with("Composite:"); });
    std::sort(derived, entries.end());
    return entries;
}

std::string placeName(const EngineTag& tag) {
    return tag.location + ":" + tag.name;
}

// Tags that move between two reads of one file.
bool isUnstable(const std::string& name) {
    return name == "System:FileAccessDate" || name.starts_with("ExifTool:");
}

// Every tag the command prints is in the read, in the place it names, with its printed value, stored
// value and description; and the read holds no tag the command does not print.
void expectSameAsOracle(const FileMetadata& ours, const fs::path& file) {
    const json oracle =
        oracleJSON(command({"-j", "-l", "-G1", "-a", "-b", "--Composite:all", file.string()}));
    ASSERT_TRUE(oracle.is_array() && oracle.size() == 1);
    std::multimap<std::string, const EngineTag*> read;
    for (const EngineTag& tag : ours.tags)
        read.emplace(placeName(tag), &tag);

    std::set<std::string> printed;
    for (const auto& [name, entry] : oracle[0].items()) {
        if (name == "SourceFile") continue;
        printed.insert(name);
        if (name == "ExifTool:Error") {
            EXPECT_EQ(ours.errors, std::vector<std::string>{entry.at("val").get<std::string>()});
            continue;
        }
        if (name == "ExifTool:Warning") {
            EXPECT_FALSE(ours.warnings.empty());
            continue;
        }
        if (isUnstable(name)) continue;
        const auto [first, last] = read.equal_range(name);
        ASSERT_NE(first, last) << name << " is missing";
        bool matched = false;
        for (auto it = first; it != last && !matched; ++it) {
            const EngineTag& tag = *it->second;
            matched = sameValue(entry.at("val"), tag.display) &&
                      sameValue(entry.contains("num") ? entry.at("num") : entry.at("val"), tag.raw) &&
                      entry.at("desc") == tag.description;
        }
        EXPECT_TRUE(matched) << name << ": " << entry.dump() << " read as " << first->second->display.text
                             << " / " << first->second->raw.text << " / " << first->second->description;
    }
    for (const EngineTag& tag : ours.tags)
        EXPECT_TRUE(printed.contains(placeName(tag))) << placeName(tag) << " is not the command's";
}

using ledgerine::fixtures::base64;

class EngineServerOracle : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ExifToolEngine::Options options;
        options.poolSize = 2;
        s_engine = new ExifToolEngine(options);
    }
    static void TearDownTestSuite() {
        delete s_engine;
        s_engine = nullptr;
    }
    void SetUp() override {
        m_folder = fixtures::freshFolder(std::string("server-") +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    static ExifToolEngine& engine() { return *s_engine; }

    fs::path file(const std::string& name, std::string_view content) {
        const fs::path path = m_folder / name;
        fixtures::writeFile(path, content);
        return path;
    }

    // A JPEG with EXIF, GPS, IPTC and XMP values, lists, a thumbnail and a colour profile.
    fs::path taggedJPEG(const std::string& name = "tagged.jpg") {
        const fs::path path = file(name, fixtures::bytes(fixtures::jpeg8x8));
        const std::string thumbnail(fixtures::bytes(fixtures::jpeg8x8));
        EXPECT_TRUE(
            engine()
                .write(path, {TagAssignment::set("IFD0", "Make", "Velloran Camera"),
                              TagAssignment::set("IFD0", "Orientation", "6", TagAssignment::Form::raw),
                              TagAssignment::set("IFD0", "XResolution", "300"),
                              TagAssignment::set("IFD1", "XResolution", "72"),
                              TagAssignment::set("IFD1", "ThumbnailImage", "base64:" + base64(thumbnail)),
                              TagAssignment::set("ExifIFD", "ExposureTime", "1/250"),
                              TagAssignment::set("ExifIFD", "FNumber", "2.8"),
                              TagAssignment::set("GPS", "GPSLatitude", "48.8584", TagAssignment::Form::raw),
                              TagAssignment::set("GPS", "GPSLatitudeRef", "N", TagAssignment::Form::raw),
                              TagAssignment::set("IPTC", "City", "Paris"),
                              TagAssignment::setList("IPTC", "Keywords", {"tower", "iron"}),
                              TagAssignment::setList("XMP-dc", "Subject", {"tower", "night sky"}),
                              TagAssignment::set("XMP-xmpRights", "Marked", "True"),
                              TagAssignment::set("XMP-dc", "Title", "true"),
                              TagAssignment::set("ICC_Profile", "ICC_Profile",
                                                 "base64:" + base64(fixtures::bytes(fixtures::iccProfile))),
                              TagAssignment::set("", "CanonVRD",
                                                 "base64:" + base64(fixtures::bytes(fixtures::canonRecipe)))})
                .changed);
        return path;
    }

    fs::path m_folder;
    static inline ExifToolEngine* s_engine{nullptr};
};

} // namespace

TEST_F(EngineServerOracle, readsWhatTheEnginesCommandPrintsForEveryKindOfFile) {
    const fs::path tagged = taggedJPEG();
    const fs::path structures = file("structures.jpg", fixtures::bytes(fixtures::jpeg8x8));
    ASSERT_TRUE(
        engine()
            .write(structures, {TagAssignment::set("XMP-iptcExt", "LocationShownCity", "Nice"),
                                TagAssignment::set("XMP-iptcExt", "LocationShownCountryName", "France"),
                                TagAssignment::setList("XMP-dc", "Creator", {"A", "B, C"}),
                                TagAssignment::set("IFD0", "Artist", "bad \xFF\xFE text")})
            .changed);
    const fs::path png = file("image.png", fixtures::bytes(fixtures::png1x1));
    ASSERT_TRUE(engine().write(png, {TagAssignment::set("XMP-dc", "Title", "Pixel")}).changed);
    const fs::path sample = fs::path(VL_SOURCE_DIR) / "VelloranForPhotos" / "resources" / "Sample.jpg";

    const struct {
        const char* label;
        fs::path path;
    } rows[] = {
        {"tagged JPEG", tagged},
        {"PNG", png},
        {"TIFF", file("image.tif", fixtures::tiff1x1())},
        {"QuickTime movie", file("clip.mov", fixtures::bytes(fixtures::quickTimeMovie))},
        {"XMP structures, lists and text that is not UTF-8", structures},
        {"damaged JPEG", file("damaged.jpg", fixtures::readFile(tagged).substr(0, 300))},
        {"empty file", file("empty.jpg", "")},
        {"two IPTC blocks",
         file("two.jpg", fixtures::withSecondIPTCBlock(fixtures::readFile(tagged), "Paris", "Lyons"))},
        {"bundled sample", sample},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        expectSameAsOracle(engine().read(row.path), row.path);
    }
    // Where the command gives base64, text that is not UTF-8 shows with replacement characters.
    EXPECT_EQ(tagIn(engine().read(structures), "IFD0:Artist").display.text, "bad \uFFFD\uFFFD text");
}

// A binary value reads as the command's own "base64:" text, byte for byte and on one line (a line break
// would make the text decode to no image), whatever its length does to the encoder's groups of three bytes
// and its lines of 45.
TEST_F(EngineServerOracle, aBinaryValueIsTheCommandsBase64OnOneLineAtEveryLength) {
    for (const size_t length : {287u, 288u, 289u, 314u, 315u, 316u, 360u, 361u, 4000u, 60000u}) {
        SCOPED_TRACE(length);
        std::string thumbnail(fixtures::bytes(fixtures::jpeg8x8));
        for (size_t index = thumbnail.size(); index < length; ++index)
            thumbnail.push_back(static_cast<char>(index * 37 % 256));
        const fs::path path =
            file("binary-" + std::to_string(length) + ".jpg", fixtures::bytes(fixtures::jpeg8x8));
        ASSERT_TRUE(
            engine()
                .write(path, {TagAssignment::set("IFD1", "ThumbnailImage", "base64:" + base64(thumbnail))})
                .changed);
        const std::string read = tagIn(engine().read(path), "IFD1:ThumbnailImage").raw.text;
        const json oracle = oracleJSON(command({"-j", "-b", "-IFD1:ThumbnailImage", path.string()}));
        ASSERT_TRUE(oracle.is_array() && oracle.size() == 1);
        EXPECT_EQ(read, oracle[0].at("ThumbnailImage").get<std::string>());
        EXPECT_EQ(read, "base64:" + base64(thumbnail));
        EXPECT_EQ(read.find('\n'), std::string::npos);
    }
}

TEST_F(EngineServerOracle, keepsEachCopyOfATagWithThePlaceItWasReadFrom) {
    // The thumbnail's directory and a second IPTC block repeat tags of the main ones: every copy is
    // kept, the main copy first, and each further one names its own place.
    const fs::path path =
        file("copies.jpg", fixtures::withSecondIPTCBlock(fixtures::readFile(taggedJPEG()), "Paris", "Lyons"));
    const FileMetadata file = engine().read(path);

    const EngineTag* city = file.find("IPTC:City");
    ASSERT_NE(city, nullptr);
    EXPECT_EQ(city->display.text, "Paris") << "the main copy comes first";
    EXPECT_FALSE(city->isCopy());
    std::vector<std::pair<std::string, std::string>> copies;
    for (const EngineTag& tag : file.tags)
        if (tag.isCopy() && (tag.name == "City" || tag.name == "XResolution"))
            copies.emplace_back(tag.qualifiedName() + "@" + tag.location, tag.display.text);
    EXPECT_EQ(copies, (std::vector<std::pair<std::string, std::string>>{{"IFD0:XResolution@IFD1", "72"},
                                                                        {"IPTC:City@IPTC2", "Lyons"}}));
    EXPECT_EQ(tagIn(file, "IFD0:XResolution").display.text, "300");
    EXPECT_EQ(tagIn(file, "IFD1:ThumbnailImage").location, "IFD1") << "a tag held once is its own";
}

TEST_F(EngineServerOracle, exportsTheSameSidecarsAsTheEnginesCommand) {
    const fs::path path = taggedJPEG("photo.jpg");
    const fs::path ours = m_folder / "ours";
    const fs::path theirs = m_folder / "theirs";
    fs::create_directories(ours);
    fs::create_directories(theirs);

    // The container types, read back: the same tags in the same places (the file's own System tags
    // differ by name and date).
    const struct {
        SidecarType type;
        std::vector<std::string> tags;
    } containers[] = {
        {SidecarType::exif, {"-all:all"}},
        {SidecarType::mie, {"-all:all"}},
        {SidecarType::exv, {"-exif:all", "-iptc:all", "-xmp:all", "-comment"}},
        {SidecarType::icc, {"-icc_profile"}},
        {SidecarType::vrd, {"-canonvrd"}},
    };
    for (const auto& row : containers) {
        const std::string extension(fileExtension(row.type));
        SCOPED_TRACE(extension);
        const fs::path mine = engine().exportSidecar(path, row.type, ours);
        const fs::path script = theirs / ("photo." + extension);
        std::vector<std::string> arguments{"-o", script.string()};
        arguments.insert(arguments.end(), row.tags.begin(), row.tags.end());
        arguments.push_back(path.string());
        command(arguments);
        ASSERT_TRUE(fs::exists(script));
        std::map<std::string, std::string> a, b;
        for (const EngineTag& tag : engine().read(mine).tags)
            if (tag.location != "System") a[placeName(tag)] = tag.display.text;
        for (const EngineTag& tag : engine().read(script).tags)
            if (tag.location != "System") b[placeName(tag)] = tag.display.text;
        EXPECT_EQ(a, b);
        EXPECT_GT(a.size(), 2u);
    }

    // csv and json: the command's own columns and keys, in its order, with the same values: every
    // place's copy (IFD1's, the second IPTC block's), the thumbnail, the engine's version and warning.
    const fs::path damaged = file("damaged.jpg", fixtures::readFile(path).substr(0, 300));
    const fs::path twoBlocks =
        file("two.jpg", fixtures::withSecondIPTCBlock(fixtures::readFile(path), "Paris", "Lyons"));
    for (const fs::path& photo : {path, twoBlocks, damaged}) {
        SCOPED_TRACE(photo.filename().string());
        const auto entries = [](const json& document) {
            std::vector<std::pair<std::string, json>> kept;
            EXPECT_TRUE(document.is_array() && document.size() == 1);
            for (const auto& [key, value] : document.at(0).items())
                if (key != "System:FileAccessDate") kept.emplace_back(key, value);
            return withDerivedSorted(std::move(kept));
        };
        const auto mineJSON =
            entries(oracleJSON(fixtures::readFile(engine().exportSidecar(photo, SidecarType::json, ours))));
        const auto theirJSON = entries(oracleJSON(command({"-j", "-G1", "-a", "-b", photo.string()})));
        EXPECT_EQ(mineJSON, theirJSON);
        EXPECT_EQ(mineJSON.front().first, "SourceFile");

        const auto mineCSV = withDerivedSorted(
            csvTable(fixtures::readFile(engine().exportSidecar(photo, SidecarType::csv, ours))));
        EXPECT_EQ(mineCSV, withDerivedSorted(csvTable(command({"-csv", "-G1", "-a", "-b", photo.string()}))));
        EXPECT_EQ(mineCSV.size(), theirJSON.size());
    }
    const auto tagged = csvTable(command({"-csv", "-G1", "-a", "-b", path.string()}));
    const auto has = [&](const std::string& key) {
        return std::ranges::any_of(tagged, [&](const auto& column) { return column.first == key; });
    };
    EXPECT_TRUE(has("IFD1:XResolution") && has("IFD1:ThumbnailImage") && has("ExifTool:ExifToolVersion"));
}

// The export task's csv and json sidecars, put back into a blank copy of the photo by the engine's own
// command, give back every tag the command can write, in every place it was read from.
TEST_F(EngineServerOracle, theExportTasksSidecarsWriteEveryTagBackIntoABlankCopy) {
    foundation::RunLoop::main().resetWithVirtualClock();
    setSharedEngine(std::shared_ptr<MetadataEngine>(&engine(), [](MetadataEngine*) {}));
    const fs::path photo = taggedJPEG("photo.jpg");
    auto importing =
        foundation::make<ImportTagEditorsTask>(ImportTagEditorsTask::Settings({TagStorageSource(photo)}));
    TaskManager::shared().add(importing);
    TaskManager::shared().runNow();
    ASSERT_EQ(importing->result().size(), 1u);
    const fs::path out = m_folder / "out";
    fs::create_directories(out);
    std::map<std::string, fs::path> sidecars;
    for (const char* type : {"json", "csv"}) {
        ExportTagValuesTask::Settings settings(importing->result());
        settings.destinationFolder = out;
        settings.fileType = type;
        auto exporting = foundation::make<ExportTagValuesTask>(settings);
        TaskManager::shared().add(exporting);
        TaskManager::shared().runNow();
        ASSERT_TRUE(exporting->errors().empty()) << exporting->errors().front();
        ASSERT_EQ(exporting->writtenFiles().size(), 1u);
        sidecars[type] = exporting->writtenFiles().front();
    }
    setSharedEngine(nullptr);

    // What the command lists of a file's metadata, without the file's own entries and what it derives.
    const auto listing = [&](const fs::path& file) {
        std::map<std::string, json> tags;
        const json listed = oracleJSON(command({"-j", "-G1", "-a", "-b", file.string()}));
        for (const auto& [key, value] : listed.at(0).items())
            if (!key.starts_with("System:") && !key.starts_with("File:") && !key.starts_with("ExifTool:") &&
                !key.starts_with("Composite:") && key != "SourceFile")
                tags.emplace(key, value);
        return tags;
    };
    // The tags the command writes: those it copies from the photo into a blank copy.
    const fs::path copied = file("copied.jpg", fixtures::bytes(fixtures::jpeg8x8));
    command(
        {"-q", "-q", "-overwrite_original", "-tagsFromFile", photo.string(), "-all:all", copied.string()});
    const auto writable = listing(copied);
    ASSERT_TRUE(writable.contains("IFD1:XResolution") && writable.contains("IFD1:ThumbnailImage") &&
                writable.contains("IPTC:Keywords"));
    EXPECT_NE(writable.at("IFD1:XResolution"), writable.at("IFD0:XResolution"));

    const struct {
        const char* type;
        std::vector<std::string> arguments;
        std::set<std::string> lost;
    } rows[] = {
        {"json", {"-json=" + sidecars["json"].string()}, {}},
        // A csv cell holds a list as its items joined, as the command wrote it; the command's csv reader
        // takes "base64:" text as text, so that no image goes back.
        {"csv",
         {"-sep", ", ", "-csv=" + sidecars["csv"].string()},
         {"IFD1:ThumbnailImage", "IFD1:ThumbnailOffset", "IFD1:ThumbnailLength"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        // Into a blank photo at the sidecar's SourceFile.
        fixtures::writeFile(photo, fixtures::bytes(fixtures::jpeg8x8));
        std::vector<std::string> arguments{"-q", "-q", "-overwrite_original"};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        arguments.push_back(photo.string());
        command(arguments);
        auto expected = writable;
        for (const std::string& key : row.lost)
            expected.erase(key);
        EXPECT_EQ(listing(photo), expected);
    }
}

} // namespace engine_server_integration_tests
