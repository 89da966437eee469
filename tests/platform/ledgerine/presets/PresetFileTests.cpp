/*
 * Checks that a preset file survives writing and reading, that an export replaces its target
 * whole, and that malformed or oversized input is refused with the right error code. The helpers
 * supply the material: one builds the same entries on each call, so it serves as both input and
 * expected result, one flattens a file to text for comparison, and one wraps entry JSON in an
 * otherwise valid file. The tests share no state, and those that write to disk do so in a
 * ScratchFolder of their own.
 */
#include "LedgerineTestSupport.h"

#include <ledgerine/presets/PresetFile.h>

#include <foundation/Error.h>
#include <foundation/URL.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace preset_file_tests {

using namespace ledgerine;
using namespace ledgerine::testing;
using foundation::make;
using foundation::Ref;
using Action = PresetEdition::UseCustomActionSettings::Action;

namespace {

// Every kind of edition, with settings that are not the defaults.
std::vector<PresetItem::Entry> everyKindOfEntry() {
    PresetEdition::CopyTagValueSettings copy(tag("EXIF:Artist"), PresetEdition::Insertion::append);
    copy.formatter = PresetEdition::CopyTagValueSettings::Formatter::pretty;
    // The pattern holds a backslash, which JSON has to escape, so the round trip covers escaping
    // and unescaping too.
    PresetEdition::SearchAndReplaceSettings search("(\\w+)", "<$1>");
    search.ignoreCase = search.regex = true;
    std::vector<PresetItem::Entry> entries{
        {tag("EXIF:Artist"), PresetEdition::keep()},
        {tag("EXIF:ImageDescription"), PresetEdition::copyTagValue(copy)},
        {tag("EXIF:DateTimeOriginal"),
         PresetEdition::customValue(PresetEdition::UseCustomValueSettings("date-edition:shift hour=1"))},
        {tag("XMP-dc:Subject"), PresetEdition::customValue(PresetEdition::UseCustomValueSettings(
                                    "Paris\\, France", PresetEdition::Insertion::prepend))},
        {tag("IPTC:City"), PresetEdition::searchAndReplace(search)},
        // A well-formed tag the catalogue does not know is kept.
        {tag("IFD0:VendorThing"), PresetEdition::keep()},
    };
    for (int action = 0; action < PresetEdition::UseCustomActionSettings::actionCount; ++action)
        entries.emplace_back(
            tag("EXIF:Copyright"),
            PresetEdition::customAction(*PresetEdition::UseCustomActionSettings::fromActionNumber(action)));
    return entries;
}

// Groups and presets are held by reference, and those read from a file are new objects, so the
// round-trip test compares this text instead. Entries appear only as a count, and a missing
// description looks the same as the text "(none)"; that test checks both points directly.
std::string describePresetFile(const PresetFile& file) {
    std::string text = file.description().value_or("(none)") + "\n";
    for (const auto& group : file.groups()) {
        text += "group " + group->name() + " / " + group->detail() + "\n";
        for (const auto& preset : group->presets())
            text += "  preset " + preset->name() + " / " + preset->detail() + ": " +
                    std::to_string(preset->entries().size()) + " entries\n";
    }
    return text;
}

// A preset file around one group with one preset of the given entries, as JSON text.
std::string fileWithEntries(const std::string& entries) {
    // The entries are pasted in as they stand: JSON objects with commas between them and no
    // brackets around them. An empty string gives a preset without entries. The closing run ends
    // entries, preset, presets, group, groups and file in that order, so a change to the opening
    // part needs its match there.
    return R"({"format":"velloran.presets","version":1,"groups":[{"name":"g","detail":"","presets":[)"
           R"({"name":"p","detail":"","entries":[)" +
           entries + "]}]}]}";
}

} // namespace

TEST(PresetFile, exportedFilesReadBackEqualForEveryEditionKind) {
    ScratchFolder folder;
    auto preset = make<PresetItem>("Paris", "Where we stayed", everyKindOfEntry());
    // The empty preset and the empty group beside the filled ones check that default-built items
    // are kept and not dropped.
    const PresetFile file(
        "Trip",
        {make<PresetGroup>("Places", "Été", std::vector{preset, make<PresetItem>()}), make<PresetGroup>()});
    const auto url = foundation::URL::fileURL(folder.file("trip.vlpresets").string(), false);
    file.exportTo(url);
    const PresetFile read = PresetFile::from(url);
    EXPECT_EQ(describePresetFile(read), describePresetFile(file));
    // Fatal on a wrong count, since the next check indexes the first group.
    ASSERT_EQ(read.groups().size(), 2u);
    EXPECT_EQ(read.groups()[0]->presets()[0]->entries(), everyKindOfEntry());
    // Encoding what was read must give the same result again, which catches a difference that the
    // text description leaves out.
    EXPECT_EQ(read.encode(), file.encode());
    // A file without a description must read back without one, not with an empty text.
    EXPECT_EQ(PresetFile::fromData(PresetFile(std::nullopt, {}).encode()).description(), std::nullopt);
}

// An export replaces a file through a temporary one and never touches a folder chosen as its target.
TEST(PresetFile, anExportReplacesAFileWholeAndRefusesAFolder) {
    ScratchFolder folder;
    const auto target = folder.file("presets.vlpresets");
    // The old content is no JSON, so the read below succeeds only if the export really replaced
    // it.
    ScratchFolder::write(target, "old");
    PresetFile(std::nullopt, {make<PresetGroup>("New")})
        .exportTo(foundation::URL::fileURL(target.string(), false));
    EXPECT_EQ(PresetFile::from(foundation::URL::fileURL(target.string(), false)).groups()[0]->name(), "New");
    // A default-built directory_iterator is the end, so this counts the entries directly in the
    // folder. It has to run before Pictures is made there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2)
        << "no temporary file left";

    const auto chosenFolder = folder.file("Pictures");
    std::filesystem::create_directories(chosenFolder);
    // The folder gets content so that an export that cleared its target before failing would be
    // noticed.
    ScratchFolder::write(chosenFolder / "photo.jpg", "jpeg");
    EXPECT_THROW(PresetFile(std::nullopt, {}).exportTo(foundation::URL::fileURL(chosenFolder.string(), true)),
                 foundation::Error);
    EXPECT_EQ(ScratchFolder::read(chosenFolder / "photo.jpg"), "jpeg");
}

// A preset file comes from outside: anything that is not one is refused whole, never half imported.
TEST(PresetFile, refusesEveryFileThatIsNotAPresetFile) {
    // Small bounds let the rows below overstep them with short input: three entries or groups
    // against two, 5,002 bytes against 4,096, and a search pattern of more than 16 characters.
    PresetFile::Limits small;
    small.maxBytes = 4096;
    small.maxGroups = 2;
    small.maxPresets = 2;
    small.maxEntries = 2;
    small.maxTextLength = 16;
    const std::string entry = R"({"tagName":"EXIF:Artist","edition":{"keep":{}}})";
    struct Case {
        const char* label;
        std::string bytes;
        // Rows that give no code expect corruptData. Only the later version names another, so a
        // caller can tell a newer file from a broken one.
        foundation::Error::Code code{foundation::Error::Code::corruptData};
    };
    const Case cases[] = {
        {"empty", ""},
        {"not JSON", "{ presets"},
        {"a list", "[]"},
        {"another format", R"({"format":"velloran.tagset","version":1,"groups":[]})"},
        {"a later version", R"({"format":"velloran.presets","version":2,"groups":[]})",
         foundation::Error::Code::unsupportedVersion},
        {"no groups", R"({"format":"velloran.presets","version":1})"},
        {"groups not a list", R"({"format":"velloran.presets","version":1,"groups":{}})"},
        {"a group without name",
         R"({"format":"velloran.presets","version":1,"groups":[{"detail":"","presets":[]}]})"},
        {"a name that is no text",
         R"({"format":"velloran.presets","version":1,"groups":[{"name":1,"detail":"","presets":[]}]})"},
        {"a preset that is no object",
         R"({"format":"velloran.presets","version":1,"groups":[{"name":"","detail":"","presets":[7]}]})"},
        {"an entry without edition", fileWithEntries(R"({"tagName":"EXIF:Artist"})")},
        {"a tag name with a space", fileWithEntries(R"({"tagName":"EXIF:Art ist","edition":{"keep":{}}})")},
        {"a tag name without stream", fileWithEntries(R"({"tagName":":Artist","edition":{"keep":{}}})")},
        {"a tag name that is no text", fileWithEntries(R"({"tagName":3,"edition":{"keep":{}}})")},
        {"a copied tag that is no engine name",
         fileWithEntries(
             R"({"tagName":"EXIF:Artist","edition":{"copyTagValue":{"_0":{"tagName":"EXIF:a;b","formatter":{"raw":{}},"insertion":{"replace":{}}}}}})")},
        {"an unknown edition", fileWithEntries(R"({"tagName":"EXIF:Artist","edition":{"move":{}}})")},
        {"an unknown action",
         fileWithEntries(
             R"({"tagName":"EXIF:Artist","edition":{"customAction":{"_0":{"action":{"explode":{}}}}}})")},
        {"a flag that is no Boolean",
         fileWithEntries(
             R"({"tagName":"EXIF:Artist","edition":{"searchAndReplace":{"_0":{"search":"a","value":"b","ignoreCase":1,"ignoreDiacritics":false,"ignoreWidth":false,"regex":false}}}})")},
        {"a pattern too long",
         fileWithEntries(
             R"({"tagName":"EXIF:Artist","edition":{"searchAndReplace":{"_0":{"search":"aaaaaaaaaaaaaaaaaaaaaaaa","value":"b","ignoreCase":false,"ignoreDiacritics":false,"ignoreWidth":false,"regex":true}}}})")},
        {"too many entries", fileWithEntries(entry + "," + entry + "," + entry)},
        {"too many groups",
         R"({"format":"velloran.presets","version":1,"groups":[)" +
             std::string(R"({"name":"","detail":"","presets":[]},)") +
             R"({"name":"","detail":"","presets":[]},{"name":"","detail":"","presets":[]}]})"},
        {"nested too deep", std::string(40, '[') + std::string(40, ']')},
        {"too large", std::string(5000, ' ') + "{}"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        try {
            PresetFile::fromData(row.bytes, small);
            // Reached only if the read did not throw. The failure is not fatal, so the remaining
            // rows still run.
            ADD_FAILURE() << "read";
        } catch (const foundation::Error& error) {
            EXPECT_EQ(error.code(), row.code) << error.description();
        }
    }
    // Two entries against a maximum of two: the bound itself is allowed. This also shows that the
    // small limits do not refuse a good file, which would let the rows above pass for the wrong
    // reason.
    EXPECT_EQ(PresetFile::fromData(fileWithEntries(entry + "," + entry), small).groups().size(), 1u)
        << "within every bound";
}

} // namespace preset_file_tests
