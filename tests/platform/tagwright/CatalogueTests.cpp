/*
 * Holds the tag catalogue to the rules its users build on: types that lead to the right editor,
 * unique names, a stable order, and lookups by name or by engine group and label that end at the
 * same item objects. The first tests walk the entire catalogue, so a new item is covered without
 * being listed here; the later ones pin single well-known tags. The last test runs the generator
 * script against the installed engine and compares its output with the checked-in files. The
 * catalogue is only read, so the tests do not depend on their order.
 */
#include <tagwright/TagItem.h>
#include <tagwright/TagStream.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_set>

namespace catalogue_tests {

using namespace tagwright;

namespace {

// Types that must answer false to both isString and isNumber, so that a general string or number
// test cannot claim their items before the rule for their own type.
bool isRuleCaughtType(TagType type) {
    return type == TagType::boolean || type == TagType::date || type == TagType::time ||
           type == TagType::dateTime || type == TagType::partialTime || type == TagType::digitsTime ||
           type == TagType::base64Image;
}

} // namespace

// The editor factory decides by type tests, identities, isInSequence and the choice list,
// first rule wins: these invariants keep every item on the road meant for its type.
TEST(CatalogueTests, everyItemReachesTheEditorOfItsType) {
    // An empty catalogue would let the loop below pass without checking anything.
    ASSERT_FALSE(TagItem::allCases().empty());
    for (const TagItem* item : TagItem::allCases()) {
        SCOPED_TRACE(item->name().rawValue());
        auto type = item->type();
        if (isRuleCaughtType(type)) {
            EXPECT_FALSE(type.isString());
            EXPECT_FALSE(type.isNumber());
        }
        // With a choice list, an item of these types would fit two of the factory's rules, and the
        // editor would then depend on which rule comes first.
        if (type == TagType::speed || type == TagType::countryCode || type == TagType::boolean) {
            EXPECT_TRUE(item->choices().empty());
        }
        // A boolean has no choices to take its stored texts from, so the item has to supply the
        // two spellings itself.
        if (type == TagType::boolean) {
            EXPECT_TRUE(item->booleanSpellings().has_value());
        }
        // choices and choiceTitles are parallel lists: one position serves both.
        EXPECT_EQ(item->choices().size(), item->choiceTitles().size());
        // Filtering removes entries, so a position in the filtered list is no position in the full
        // one. The way back goes through the value: index() finds it in the full list, and the
        // title there must be the one the filtered choice shows. Both asserts come before the
        // subscript because an absent or too large index must not reach it.
        for (const auto& choice : item->makeFilteredChoices()) {
            auto index = item->index(choice.value);
            ASSERT_TRUE(index.has_value());
            ASSERT_LT(*index, item->choiceTitles().size());
            EXPECT_EQ(item->choiceTitles()[*index], choice.description);
        }
        EXPECT_FALSE(item->displayName().empty());
    }
}

// Walks the catalogue once and takes each item through its lookups: raw name to parsed name to
// item, stream and key to name, and engine group with label to item.
TEST(CatalogueTests, namesAreUniqueAndLeadBackToTheirItem) {
    std::unordered_set<std::string> seen;
    std::size_t position = 0;
    for (const TagItem* item : TagItem::allCases()) {
        const auto& raw = item->name().rawValue();
        // insert() reports false in second when the name was already there, which is how a
        // duplicate shows.
        EXPECT_TRUE(seen.insert(raw).second) << raw;
        auto parsed = TagName::fromRawValue(raw);
        ASSERT_TRUE(parsed.has_value()) << raw;
        // The pointers are compared, so the lookup has to return the very object the catalogue
        // lists and not an equal copy.
        EXPECT_EQ(TagItem::item(*parsed), item) << raw;
        EXPECT_EQ(TagName(item->stream(), item->key()), item->name());
        // An item's index is its position in allCases(), counted from 0. The macro evaluates its
        // arguments once, so position moves on by one per item.
        EXPECT_EQ(item->index(), position++);
        EXPECT_TRUE(item->stream().isKnown()) << raw;
        // An item may be known to the engine under several groups. If two items claimed the same
        // group and label, the lookup could return just one of them and this would fail for the
        // other.
        for (const auto& group : item->engineGroups())
            EXPECT_EQ(TagItem::itemForEngineTag(group, item->label()), item) << group << ":" << item->label();
    }
}

// Pins the start and the end of the stream order, then checks that the items follow it.
TEST(CatalogueTests, orderFollowsTheStreamsAndIsStable) {
    const auto& streams = TagStream::allCases();
    // Stops the test before streams[0] to streams[3] are read from a list that is too short.
    ASSERT_GE(streams.size(), 8u);
    std::vector<std::string> leading;
    for (std::size_t i = 0; i < 4; ++i)
        leading.push_back(streams[i].rawValue());
    EXPECT_EQ(leading, (std::vector<std::string>{"File", "EXIF", "GPS", "IPTC"}));
    EXPECT_EQ(streams.back().rawValue(), "PLIST");

    std::size_t lastStream = 0;
    // Stream indexes may repeat but not fall, which means that the items of one stream lie
    // together. The dereference relies on each stream being a known one, which the test above
    // checks.
    for (const TagItem* item : TagItem::allCases()) {
        auto index = *item->stream().index();
        EXPECT_GE(index, lastStream) << item->name().rawValue();
        lastStream = index;
    }
    // Within a stream the engine's own order holds: EXIF lists tags by tag number.
    EXPECT_LT(TagItem::item("EXIF:ImageDescription")->index(), TagItem::item("EXIF:Orientation")->index());
    EXPECT_LT(TagItem::item("EXIF:Orientation")->index(), TagItem::item("EXIF:DateTimeOriginal")->index());

    // A second walk gives the same sequence of the same items.
    auto first = TagItem::allCases();
    auto second = TagItem::allCases();
    // The form of std::equal with four iterators also compares the lengths. The elements are
    // pointers, so equality means the same objects in the same places.
    EXPECT_TRUE(std::equal(first.begin(), first.end(), second.begin(), second.end()));
}

TEST(CatalogueTests, namedItemsExistWithTheirExpectedKinds) {
    // An entry of this list without an item in the catalogue gives a null pointer here, and the
    // message names it.
    for (auto raw : TagItem::namedItemRawValues())
        EXPECT_NE(TagItem::item(raw), nullptr) << raw;

    EXPECT_EQ(TagItem::itemFileFileName().name().rawValue(), "File:FileName");
    EXPECT_TRUE(TagItem::itemFileFileName().isWritable());
    EXPECT_TRUE(TagItem::itemEXIFDateTimeOriginal().type().isDateTime());
    EXPECT_EQ(TagItem::itemEXIFOrientation().choices().size(), 8u);
    // index() gives a position counted from 0 and not the value: "6" is the sixth of the eight
    // choices, hence 5. A value outside the list gives nullopt.
    EXPECT_EQ(TagItem::itemEXIFOrientation().index("6"), 5u);
    EXPECT_EQ(TagItem::itemEXIFOrientation().index("9"), std::nullopt);
    EXPECT_TRUE(TagItem::itemEXIFImageDescription().type().isString());
    // These PLIST items hold lists, so each has to report isInSequence().
    for (const TagItem* item :
         {&TagItem::itemPLISTCast(), &TagItem::itemPLISTCodirectors(), &TagItem::itemPLISTDirectors(),
          &TagItem::itemPLISTProducers(), &TagItem::itemPLISTScreenwriters(), &TagItem::itemPLISTStudio()}) {
        EXPECT_EQ(item->streamText(), "PLIST");
        EXPECT_TRUE(item->isInSequence()) << item->name().rawValue();
    }
    // The accessor's name does not tell the stream: among the QuickTime accessors this one leads
    // to ItemList, while the display name below lies in Keys.
    EXPECT_EQ(TagItem::itemQuickTimeName().name().rawValue(), "ItemList:Title");
    EXPECT_TRUE(TagItem::itemQuickTimeReleaseDate().type().isDateTime());
    EXPECT_FALSE(TagItem::itemQuickTimeMediaType().choices().empty());
    EXPECT_TRUE(TagItem::itemQuickTimeTVSeason().type().isNumber());
    EXPECT_EQ(TagItem::itemQuickTimeDisplayName().streamText(), "Keys");
}

TEST(CatalogueTests, typesOfWellKnownTags) {
    struct Case {
        const char* raw;
        TagType type;
        bool inSequence;
    };
    // Being a list is kept apart from the type: IPTC:Keywords has the type string and is in
    // sequence, whereas other string-like tags such as the country codes are not.
    const Case cases[] = {
        {"EXIF:ExposureTime", TagType::speed, false},
        {"XMP-exif:ExposureTime", TagType::speed, false},
        {"EXIF:ModifyDate", TagType::dateTime, false},
        {"GPS:GPSTimeStamp", TagType::partialTime, false},
        {"GPS:GPSDateStamp", TagType::date, false},
        {"GPS:GPSLatitude", TagType::urational, false},
        {"IPTC:DateCreated", TagType::date, false},
        {"IPTC:TimeCreated", TagType::digitsTime, false},
        {"IPTC:Keywords", TagType::string, true},
        {"IPTC:Country-PrimaryLocationCode", TagType::countryCode, false},
        {"XMP-iptcCore:CountryCode", TagType::countryCode, false},
        {"XMP-dc:Subject", TagType::string, true},
        {"XMP-xmp:CreateDate", TagType::dateTime, false},
        {"XMP-xmpRights:Marked", TagType::boolean, false},
        {"ItemList:CoverArt", TagType::base64Image, false},
        {"Keys:CreationDate", TagType::dateTime, false},
        {"File:FileModifyDate", TagType::dateTime, false},
        {"EXIF:Orientation", TagType::int16u, false},
    };
    for (const auto& c : cases) {
        const TagItem* item = TagItem::item(c.raw);
        ASSERT_NE(item, nullptr) << c.raw;
        // Comparing the raw values makes a failure print the types as readable text.
        EXPECT_EQ(item->type().rawValue(), c.type.rawValue()) << c.raw;
        EXPECT_EQ(item->isInSequence(), c.inSequence) << c.raw;
    }
    using Spellings = std::pair<std::string, std::string>;
    // The pair holds the spelling for false first and the one for true second. The texts belong to
    // the tag and not to the boolean type: "False" and "True" here, "0" and "1" for the next item.
    EXPECT_EQ(TagItem::item("XMP-xmpRights:Marked")->booleanSpellings(), Spellings("False", "True"));
    EXPECT_EQ(TagItem::item("ItemList:HDVideo")->booleanSpellings(), Spellings("0", "1"));
}

// The engine's group is often not the catalogue's stream: ExifIFD leads to EXIF, System to File
// and XML to PLIST, while XMP-dc and Track2 keep their names. A pair the catalogue lacks gives a
// null pointer.
TEST(CatalogueTests, engineTagsMapToItemsOnlyWhereTheCatalogueHasThem) {
    EXPECT_EQ(TagItem::itemForEngineTag("ExifIFD", "DateTimeOriginal"), &TagItem::itemEXIFDateTimeOriginal());
    EXPECT_EQ(TagItem::itemForEngineTag("System", "FileName"), &TagItem::itemFileFileName());
    EXPECT_EQ(TagItem::itemForEngineTag("XML", "Cast"), &TagItem::itemPLISTCast());
    EXPECT_EQ(TagItem::itemForEngineTag("XMP-dc", "Subject"), TagItem::item("XMP-dc:Subject"));
    EXPECT_EQ(TagItem::itemForEngineTag("Track2", "TrackCreateDate"),
              TagItem::item("Track2:TrackCreateDate"));
    // The thumbnail directory repeats names of the main one: not the same tag.
    EXPECT_EQ(TagItem::itemForEngineTag("IFD1", "XResolution"), nullptr);
    EXPECT_EQ(TagItem::itemForEngineTag("Composite", "GPSPosition"), nullptr);
    EXPECT_EQ(TagItem::item("EXIF:NoSuchTag"), nullptr);
}

TEST(CatalogueTests, filteredChoicesDropRepeatedTitlesAndMarkers) {
    const TagItem* compression = TagItem::item("EXIF:Compression");
    ASSERT_NE(compression, nullptr);
    auto choices = compression->makeFilteredChoices();
    std::unordered_set<std::string> titles;
    for (const auto& choice : choices)
        EXPECT_TRUE(titles.insert(choice.description).second) << choice.description;
    // Strictly fewer, so at least one entry must really have been dropped; otherwise the
    // uniqueness check above would say nothing about the filter.
    EXPECT_LT(choices.size(), compression->choices().size());
    // The position is the one in the full list, which the filter does not renumber.
    EXPECT_EQ(compression->index("99"), std::optional<std::size_t>(10));

    const TagItem* subfile = TagItem::item("EXIF:SubfileType");
    for (const auto& choice : subfile->makeFilteredChoices())
        EXPECT_NE(choice.description, "invalid");
}

// The checked-in catalogue and desktop type list are what the generator makes from the installed
// engine, written beside the test's own files, never over the checked-in ones; skipped
// where the engine is absent or another version (its tag list then differs on purpose).
TEST(CatalogueTests, generatorReproducesTheCheckedInCatalogue) {
    // Compares version numbers first and runs the generator only when they agree, because another
    // engine version would produce a different tag list.
    std::filesystem::path source = VL_SOURCE_DIR;
    auto checkedIn = source / "platform/tagwright/CatalogueData.inc";
    std::ifstream in(checkedIn);
    std::string firstLine;
    std::getline(in, firstLine);
    auto versionAt = firstLine.find("(ExifTool ");
    ASSERT_NE(versionAt, std::string::npos);
    // The searched text "(ExifTool " is 10 characters long, so the version starts 10 after
    // versionAt and ends before the bracket. With versionAt 20 and the bracket at 35, it is 35 -
    // 20 - 10 = 5 characters from position 30.
    auto version = firstLine.substr(versionAt + 10, firstLine.find(')', versionAt) - versionAt - 10);

    // Without the engine the shell still starts, so popen succeeds; its complaint goes to
    // /dev/null and the output stays empty, which the skip message below calls "absent".
    FILE* pipe = popen("exiftool -ver 2>/dev/null", "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[64] = {};
    auto read = fread(buffer, 1, sizeof buffer - 1, pipe);
    pclose(pipe);
    std::string installed(buffer, read);
    // The command ends its output with a line break, which would make the comparison with the
    // version fail.
    while (!installed.empty() && (installed.back() == '\n' || installed.back() == '\r'))
        installed.pop_back();
    if (installed != version)
        GTEST_SKIP() << "engine " << (installed.empty() ? "absent" : installed) << ", catalogue made with "
                     << version;

    auto folder = std::filesystem::path(VL_TEST_TMP) / "tagwright-generator";
    std::filesystem::create_directories(folder);
    auto output = folder / "CatalogueData.inc";
    auto mediaTypes = folder / "media-types.txt";
    // The single quotes keep a path with spaces in one argument.
    std::string command = "python3 '" + (source / "tools/generate_tag_catalogue.py").string() +
                          "' --output '" + output.string() + "' --media-types '" + mediaTypes.string() +
                          "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Each pair is the freshly made file and the checked-in file it has to match.
    for (const auto& [made, kept] :
         {std::pair{output, checkedIn}, std::pair{mediaTypes, source / "host/desktop/media-types.txt"}}) {
        std::ifstream a(kept), b(made);
        std::stringstream left, right;
        left << a.rdbuf();
        right << b.rdbuf();
        // The texts are compared inside EXPECT_TRUE so that a difference reports the file's name
        // and what to run, rather than printing both files in full.
        EXPECT_TRUE(left.str() == right.str())
            << kept.filename() << ": run tools/generate_tag_catalogue.py and review the difference";
    }
}

} // namespace catalogue_tests
