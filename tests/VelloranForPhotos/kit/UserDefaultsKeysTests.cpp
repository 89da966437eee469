/*
 * Checks the settings keys against the settings store: the name each is kept under, the default it
 * reads when nothing usable is stored, and the exact form its value takes in the file. Tests reach
 * a setting in two ways, through the typed key and through the raw store under the key's name, and
 * compare the two. Each test that touches settings first creates a FreshSettings object, which has
 * to be there before any key is read or written. Enums are stored as their raw text and the map
 * type as a number, while filters are stored as JSON text. One test replays a restart, and another
 * watches the notification that a write sends.
 */
#include <VelloranForPhotos/kit/UserDefaultsKeys.h>

#include "platform/quillet/FreshSettings.h"

#include <quillet/TypedUserDefaults.h>

#include <foundation/FileManager.h>
#include <foundation/JSONValue.h>
#include <foundation/NotificationCenter.h>

#include <tagwright/TagItem.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace user_defaults_keys_tests {

using namespace velloran;
namespace Keys = quillet::UserDefaultsKeys;
using tagwright::TagName;
using tagwright::TagStream;

namespace {

// Holds only a bool for the default, because the keys have values of many types and could not
// share a table otherwise. The price is that a failure names the key but does not show the value
// that was read.
struct KeyRow {
    std::string name;
    std::string expectedName;
    bool readsItsDefault;
};

// Coder is deduced from the key alone, since Coder::Value cannot take part in deduction. That is
// why a caller may pass anything that converts to the value type, such as false or 0.5.
template <class Coder>
KeyRow keyRow(const quillet::EvaluedUserDefaultsKey<Coder>& key, const char* expectedName,
              const typename Coder::Value& expectedDefault) {
    // The setting is read right here, while the table is being built, so the fresh settings must
    // already be in place.
    return {key.name(), expectedName, quillet::standardUserDefaults().get(key) == expectedDefault};
}

// Parses the file on disk instead of asking the settings object, so a value that had stayed in
// memory only would be noticed.
nlohmann::json storedFile(const FreshSettings& settings) {
    return foundation::JSONValue::parse(foundation::FileManager::contents(settings.standardFile().string()));
}

} // namespace

TEST(UserDefaultsKeys, withNothingStoredEveryKeyReadsItsDefaultUnderItsExactName) {
    // Must stand before the table, whose rows read the settings as they are built.
    FreshSettings settings;
    const std::vector<TagStream> noStreams;
    const std::vector<TagName> noNames;
    // The names are spelled out by hand because stored values are found by them: under a changed
    // name, a value the user has already stored would no longer be read, and the default would
    // come back. A new key needs a row here with both its name and its default.
    const KeyRow rows[] = {
        keyRow(Keys::editionSidebarState(), "EditionSidebarState", EditionSidebarState::disabled),
        keyRow(Keys::generalUserChoiceNotification(), "GeneralUserChoiceNotification",
               NotificationGeneralUserChoice::allNotifications),
        keyRow(Keys::generalUserChoiceDateStyle(), "GeneralUserChoiceDateStyle",
               DateStyleGeneralUserChoice::medium),
        keyRow(Keys::generalUserChoiceTimeStyle(), "GeneralUserChoiceTimeStyle",
               TimeStyleGeneralUserChoice::medium),
        keyRow(Keys::generalUserChoiceGPSFormat(), "GeneralUserChoiceGPSFormat",
               GPSFormatGeneralUserChoice::formatPostDDMMSSs),
        keyRow(Keys::generalUserChoicePresetGroups(), "GeneralUserChoicePresetGroups",
               PresetGroupsGeneralUserChoice::showGroups),
        keyRow(Keys::editionUserChoiceCorrections(), "EditionUserChoiceCorrections",
               CorrectionsEditionUserChoice::fixInvalidOffsets),
        keyRow(Keys::editionUserChoiceErrorsBehavior(), "EditionUserChoiceErrorsBehavior",
               ErrorsBehaviorEditionUserChoice::ignore),
        keyRow(Keys::editionUserChoiceIPTCCharSet(), "EditionUserChoiceIPTCCharSet",
               IPTCCharSetEditionUserChoice::utf8),
        keyRow(Keys::editionUserChoiceXMPToolkit(), "EditionUserChoiceXMPToolkit", std::string()),
        keyRow(Keys::copyTagsChosenStreams(), "CopyTagsChosenStreams", noStreams),
        keyRow(Keys::restoreTagsChosenStreams(), "RestoreTagsChosenStreams", noStreams),
        keyRow(Keys::eraseTagsChosenStreams(), "EraseTagsChosenStreams", noStreams),
        keyRow(Keys::deleteBlocksChosenStreams(), "DeleteBlocksChosenStreams", noStreams),
        keyRow(Keys::tagsImportChosenStreams(), "TagsImportChosenStreams", noStreams),
        keyRow(Keys::tagsImportChosenNames(), "TagsImportChosenNames", noNames),
        keyRow(Keys::syncEXIFGPSStampChosenName(), "SyncEXIFGPSStampChosenName",
               tagwright::TagItem::itemEXIFDateTimeOriginal().tagName()),
        keyRow(Keys::enableDebuggingMode(), "EnableDebuggingMode", false),
        keyRow(Keys::fileViewSplitRatio(), "FileViewSplitRatio", 0.5),
        keyRow(Keys::useUnfoldFoldersImport(), "UseUnfoldFoldersImport", false),
        keyRow(Keys::useRecursiveUnfoldImport(), "UseRecursiveUnfoldImport", false),
        keyRow(Keys::fileCollectionZoom(), "FileCollectionZoom", 0.8),
        keyRow(Keys::photoCollectionZoom(), "PhotoCollectionZoom", 0.8),
        keyRow(Keys::quickLookIsPinned(), "QuickLookIsPinned", true),
        keyRow(Keys::fileViewMode(), "FileViewMode", FileViewModeUserChoice::list),
        keyRow(Keys::lastFileSelection(), "LastFileSelection", MetadataFileFilter{}),
        keyRow(Keys::lastFileFilter(), "LastFileFilter", MetadataFileFilter{}),
        keyRow(Keys::lastFileSort(), "LastFileSort",
               MetadataFileSort(tagwright::TagItem::itemFileFileName().tagName(),
                                MetadataFileSort::SortOrder::ascending)),
        keyRow(Keys::tagListScrollY(), "TagListScrollY", 0.0),
        keyRow(Keys::tagViewMode(), "TagViewMode", TagViewModeUserChoice::list),
        keyRow(Keys::lastTagSelection(), "LastTagSelection", ledgerine::TagValueTableFilter()),
        keyRow(Keys::lastTagFilter(), "LastTagFilter", ledgerine::TagValueTableFilter()),
        keyRow(Keys::tagImportExcludedStreams(), "TagImportExcludedStreams", noStreams),
        keyRow(Keys::tagImportExcludedNames(), "TagImportExcludedNames", noNames),
        keyRow(Keys::lastTagCopies(), "LastTagCopies", std::vector<ledgerine::TagSyncPair>()),
        keyRow(Keys::mapViewTypeValue(), "MapViewTypeValue", MapType::standard),
        keyRow(Keys::storeImporterLastSearchTarget(), "StoreImporterLastSearchTarget",
               StoreSearchTarget::movieAppleTV),
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.name, row.expectedName);
        EXPECT_TRUE(row.readsItsDefault) << row.expectedName;
    }
    // Compares addresses, not values. The filter tables further down keep pointers to keys and
    // rely on each call giving the same object.
    EXPECT_EQ(&Keys::lastFileSort(), &Keys::lastFileSort()); // one shared key object
}

// Writes through the keys, looks at the file, resets the settings and reads everything back. Each
// value written differs from the default of its key, so a setting that was lost on the way cannot
// pass by reading as its default.
TEST(UserDefaultsKeys, writtenSettingsReadBackFromTheFileAfterARestart) {
    FreshSettings settings;
    const TagName description = tagwright::TagItem::itemEXIFImageDescription().tagName();
    ledgerine::TagValueTableFilter tagFilter;
    tagFilter.tagNameConstraint = ledgerine::TagValueTableFilter::StringConstraint::contains("gps");
    MetadataFileFilter fileFilter;
    fileFilter.filenameConstraint = MetadataFileFilter::StringConstraint::contains("beach sunset");
    fileFilter.gpsValueConstraint = MetadataFileFilter::GpsValueConstraint::without;
    const MetadataFileSort sort(description, MetadataFileSort::SortOrder::descending);
    const std::vector<TagStream> streams{TagStream("EXIF"), TagStream("XMP-dc")};
    const std::vector<ledgerine::TagSyncPair> copies{
        {tagwright::TagItem::itemEXIFDateTimeOriginal().tagName(), description}};
    {
        // The settings object lives only in this block, so the reads further down have to go
        // through a new one.
        auto defaults = quillet::standardUserDefaults();
        defaults[Keys::generalUserChoiceDateStyle()] = DateStyleGeneralUserChoice::short_;
        defaults[Keys::generalUserChoiceGPSFormat()] = GPSFormatGeneralUserChoice::formatISO6709;
        defaults[Keys::mapViewTypeValue()] = MapType::hybrid;
        defaults[Keys::quickLookIsPinned()] = false;
        defaults[Keys::photoCollectionZoom()] = 0.35;
        defaults[Keys::editionUserChoiceXMPToolkit()] = "Toolkit 1";
        defaults[Keys::lastTagFilter()] = tagFilter;
        defaults[Keys::lastFileFilter()] = fileFilter;
        defaults[Keys::lastFileSort()] = sort;
        defaults[Keys::copyTagsChosenStreams()] = streams;
        defaults[Keys::syncEXIFGPSStampChosenName()] = description;
        defaults[Keys::storeImporterLastSearchTarget()] = StoreSearchTarget::showTheTVDB;
        defaults[Keys::lastTagCopies()] = copies;
    }
    // Taken before the reset, so it shows what the writes alone left in the file.
    const auto file = storedFile(settings);
    // The case is named short_ because short is a C++ keyword; the stored text has no underscore.
    EXPECT_EQ(file["GeneralUserChoiceDateStyle"], "short");
    // The map type goes in as a number, and hybrid is 2, whereas the choices around it are stored
    // as text.
    EXPECT_EQ(file["MapViewTypeValue"], 2);
    EXPECT_EQ(file["StoreImporterLastSearchTarget"], "Show-TheTVDB");

    // Stands for the restart: the reads below use a settings object obtained after it and must
    // find the values in the file.
    foundation::UserDefaults::resetForTesting();
    auto defaults = quillet::standardUserDefaults();
    EXPECT_EQ(defaults.get(Keys::generalUserChoiceDateStyle()), DateStyleGeneralUserChoice::short_);
    EXPECT_EQ(defaults.get(Keys::generalUserChoiceGPSFormat()), GPSFormatGeneralUserChoice::formatISO6709);
    EXPECT_EQ(defaults.get(Keys::mapViewTypeValue()), MapType::hybrid);
    EXPECT_FALSE(defaults.get(Keys::quickLookIsPinned()));
    // Compared exactly and not within a tolerance, so the file has to keep enough digits to give
    // back the same double.
    EXPECT_EQ(defaults.get(Keys::photoCollectionZoom()), 0.35);
    EXPECT_EQ(defaults.get(Keys::editionUserChoiceXMPToolkit()), "Toolkit 1");
    EXPECT_EQ(defaults.get(Keys::lastTagFilter()), tagFilter);
    EXPECT_EQ(defaults.get(Keys::lastFileFilter()), fileFilter);
    EXPECT_EQ(defaults.get(Keys::lastFileSort()), sort);
    EXPECT_EQ(defaults.get(Keys::copyTagsChosenStreams()), streams);
    EXPECT_EQ(defaults.get(Keys::syncEXIFGPSStampChosenName()), description);
    EXPECT_EQ(defaults.get(Keys::storeImporterLastSearchTarget()), StoreSearchTarget::showTheTVDB);
    EXPECT_EQ(defaults.get(Keys::lastTagCopies()), copies);
}

TEST(UserDefaultsKeys, storedFiltersReadBackAndAreWrittenAgainByteForByte) {
    // Filters stored by an earlier version are read as they were meant and written back unchanged, so that a
    // person's last filters survive an update and a settings file does not change by being read.
    FreshSettings settings;
    auto defaults = quillet::standardUserDefaults();
    // Raw access to the same settings that the typed keys use, which lets the test plant a stored
    // text and look at the one written back.
    auto& store = *defaults.defaults();
    using TagFilter = ledgerine::TagValueTableFilter;
    using FileFilter = MetadataFileFilter;

    // Each constraint is moved off its default, so the first row covers every field of the stored
    // form and the second row covers the defaults.
    FileFilter fileFilter;
    fileFilter.filenameConstraint = FileFilter::StringConstraint::contains("beach sunset");
    fileFilter.fileEditionConstraint = FileFilter::FileEditionConstraint::edited;
    fileFilter.fileMediaConstraint = FileFilter::FileMediaConstraint::files;
    fileFilter.tagValueConstraint = FileFilter::StringConstraint::matches("^Caf\u00e9 [0-9]+\\b");
    fileFilter.gpsEditionConstraint = FileFilter::GpsEditionConstraint::unedited;
    fileFilter.gpsValueConstraint = FileFilter::GpsValueConstraint::without;
    // The key is held by pointer, which works because the key function returns one shared object.
    // In the stored form a case is an object named after it, and its value, if it has one, sits
    // under "_0": contains("beach sunset") becomes {"contains":{"_0":"beach sunset"}}. Fields come
    // in alphabetical order, and accented letters are written as they are, not as escapes. The raw
    // literal shows the backslash doubled, as JSON needs, so it reads back as the single one in
    // the pattern above.
    const struct {
        decltype(&Keys::lastFileFilter()) key;
        std::string stored;
        FileFilter expected;
    } fileRows[] = {
        {&Keys::lastFileFilter(),
         R"({"fileEditionConstraint":{"edited":{}},"fileMediaConstraint":{"files":{}},)"
         R"("filenameConstraint":{"contains":{"_0":"beach sunset"}},"gpsEditionConstraint":{"unedited":{}},)"
         R"("gpsValueConstraint":{"without":{}},"tagValueConstraint":{"matches":{"_0":"^Café [0-9]+\\b"}}})",
         fileFilter},
        {&Keys::lastFileSelection(),
         R"({"fileEditionConstraint":{"ignore":{}},"fileMediaConstraint":{"ignore":{}},)"
         R"("filenameConstraint":{"none":{}},"gpsEditionConstraint":{"ignore":{}},)"
         R"("gpsValueConstraint":{"ignore":{}},"tagValueConstraint":{"none":{}}})",
         FileFilter()},
    };
    for (const auto& row : fileRows) {
        const std::string name = row.key->name();
        SCOPED_TRACE(name);
        store.set(name, row.stored);
        // Copied out of the settings before the stored text is replaced, because this value is
        // what gets written back.
        const FileFilter read = defaults.get(*row.key);
        EXPECT_EQ(read, row.expected);
        // Replaces the planted text, so that a write that did nothing could not pass by leaving it
        // in place.
        store.set(name, std::string());
        defaults[*row.key] = read;
        // Compares the texts and not the parsed values, so a change in field order, spacing or
        // escaping fails too.
        EXPECT_EQ(store.string(name), row.stored);
    }

    // The same round trip for the tag filter. Again one filter has each constraint set and the
    // other is left at its defaults, and the quotation marks in "Brest «centre»" must come through
    // unescaped.
    TagFilter tagFilter;
    tagFilter.tagNameConstraint = TagFilter::StringConstraint::matches("^GPS\\b");
    tagFilter.tagValueConstraint = TagFilter::StringConstraint::contains("Brest \u00abcentre\u00bb");
    tagFilter.valueEditionConstraint = TagFilter::ValueEditionConstraint::edited;
    tagFilter.valueStateConstraint = TagFilter::ValueStateConstraint::with;
    const struct {
        decltype(&Keys::lastTagFilter()) key;
        std::string stored;
        TagFilter expected;
    } tagRows[] = {
        {&Keys::lastTagFilter(),
         R"({"tagNameConstraint":{"matches":{"_0":"^GPS\\b"}},"tagValueConstraint":{"contains":{"_0":"Brest «centre»"}},)"
         R"("valueEditionConstraint":{"edited":{}},"valueStateConstraint":{"with":{}}})",
         tagFilter},
        {&Keys::lastTagSelection(),
         R"({"tagNameConstraint":{"none":{}},"tagValueConstraint":{"none":{}},)"
         R"("valueEditionConstraint":{"ignore":{}},"valueStateConstraint":{"ignore":{}}})",
         TagFilter()},
    };
    for (const auto& row : tagRows) {
        const std::string name = row.key->name();
        SCOPED_TRACE(name);
        store.set(name, row.stored);
        const TagFilter read = defaults.get(*row.key);
        EXPECT_EQ(read, row.expected);
        store.set(name, std::string());
        defaults[*row.key] = read;
        // Unset constraints must be written out as well: the default filter gives its "none" and
        // "ignore" entries, not an empty object.
        EXPECT_EQ(store.string(name), row.stored);
    }
}

// Plants values that cannot be read as their key's type and expects the default each time, with no
// error reaching the caller.
TEST(UserDefaultsKeys, storedValuesThatDoNotDecodeReadAsTheDefault) {
    FreshSettings settings;
    auto defaults = quillet::standardUserDefaults();
    auto& store = *defaults.defaults();
    // These fail at different depths. "Medium-ish" is no raw value of its enum, the sort is valid
    // JSON but its order names no case, "[]" is a list where the filter needs an object, and the
    // tag name lacks the colon that parts its two halves, as in "File:FileName".
    store.set("GeneralUserChoiceDateStyle", "Medium-ish");
    store.set("GeneralUserChoiceGPSFormat", "Post DD\u00B0MM'SS.s"); // ASCII apostrophe
    store.set("LastFileSort", "{\"tagName\":\"File:FileName\",\"order\":{}}");
    store.set("LastTagFilter", "[]");
    store.set("SyncEXIFGPSStampChosenName", "\"no colon\"");
    store.set("QuickLookIsPinned", "yes");
    EXPECT_EQ(defaults.get(Keys::generalUserChoiceDateStyle()), DateStyleGeneralUserChoice::medium);
    EXPECT_EQ(defaults.get(Keys::generalUserChoiceGPSFormat()),
              GPSFormatGeneralUserChoice::formatPostDDMMSSs);
    // The test of the defaults spells this one out as ascending by file name, so a
    // default-constructed sort has to stay equal to that.
    EXPECT_EQ(defaults.get(Keys::lastFileSort()), MetadataFileSort());
    EXPECT_EQ(defaults.get(Keys::lastTagFilter()), ledgerine::TagValueTableFilter());
    EXPECT_EQ(defaults.get(Keys::syncEXIFGPSStampChosenName()),
              tagwright::TagItem::itemEXIFDateTimeOriginal().tagName());
    EXPECT_TRUE(defaults.get(Keys::quickLookIsPinned()));
}

// Goes from the stored number to the map type, then back, and last checks what happens when there
// is no value to store.
TEST(UserDefaultsKeys, mapTypeIsStoredAsItsNumberAndUnknownNumbersReadAsTheStandardMap) {
    FreshSettings settings;
    auto defaults = quillet::standardUserDefaults();
    auto& store = *defaults.defaults();
    struct Row {
        nlohmann::json stored;
        MapType expected;
    };
    // Only the whole numbers 0 to 5 name a map type. Numbers outside that range read as the
    // standard map, and nothing is converted: neither the text "2" nor 2.5 turns into hybrid,
    // which is 2.
    const Row rows[] = {
        {0, MapType::standard},         {1, MapType::satellite},     {2, MapType::hybrid},
        {3, MapType::satelliteFlyover}, {4, MapType::hybridFlyover}, {5, MapType::mutedStandard},
        {6, MapType::standard},         {7, MapType::standard},      {-1, MapType::standard},
        {"2", MapType::standard},       {2.5, MapType::standard},
    };
    for (const auto& row : rows) {
        store.set("MapViewTypeValue", row.stored);
        EXPECT_EQ(defaults.get(Keys::mapViewTypeValue()), row.expected) << row.stored.dump();
    }
    // The conversion itself reports an unknown number as no value; it is the key that turns this
    // into the standard map.
    EXPECT_EQ(mapTypeFromInt(6), std::nullopt);
    EXPECT_EQ(mapTypeFromInt(-1), std::nullopt);
    // Walks the whole valid range, so each number must have a map type, and that type must give
    // the same number back.
    for (int number = 0; number <= 5; ++number)
        EXPECT_EQ(toInt(*mapTypeFromInt(number)), number);

    // Storing no value removes the entry. The last row above left 2.5 under this name, so there is
    // something to remove.
    velloran::MKMapTypeUDC::encode(std::nullopt, store, "MapViewTypeValue");
    EXPECT_FALSE(store.object("MapViewTypeValue").has_value());
}

// Observes the notification around a single write and expects exactly one, carrying the name of
// the key that was written.
TEST(UserDefaultsKeys, writingTheMapTypePostsDidSetKeyWithItsKeyName) {
    FreshSettings settings;
    std::vector<std::string> edited;
    // The observer holds a reference to the local list, so it has to be removed before this test
    // returns.
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        quillet::didSetKeyNotification, nullptr, nullptr, [&](const foundation::Notification& note) {
            // A notification without a key name is recorded as an empty text and not dropped, so
            // it would still make the comparison fail.
            edited.push_back(quillet::editedKeyName(note).value_or(""));
        });
    quillet::standardUserDefaults()[Keys::mapViewTypeValue()] = MapType::satellite;
    foundation::NotificationCenter::defaultCenter().removeObserver(token);
    // Checked straight after the write with no waiting, so the notification has to be delivered
    // before the assignment returns.
    EXPECT_EQ(edited, (std::vector<std::string>{"MapViewTypeValue"}));
    EXPECT_EQ(edited.front(), Keys::mapViewTypeValue().name());
}

// Looks only at the label and at the key being one shared object; no password is read or stored
// here.
TEST(UserDefaultsKeys, keychainKeyHoldsOnlyItsLabel) {
    EXPECT_EQ(quillet::UserKeychain::filePassword().label(), "Velloran decoding password");
    EXPECT_EQ(&quillet::UserKeychain::filePassword(), &quillet::UserKeychain::filePassword());
}

} // namespace user_defaults_keys_tests
