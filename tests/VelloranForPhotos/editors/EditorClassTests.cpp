/*
 * Checks the editor classes: which actions and insertions each offers, and how it turns a table
 * row into the content that is shown. A row, built from a catalogue tag and a value or a preset
 * edition, goes through contentFromTagValue or contentFromPresetEntry, and the result is compared
 * part by part with the item turned into text by describe. The base rule fills in titles, marks
 * and wording, and a class may replace only the item for a single value or, for presets, the item
 * and mode for a custom value. The expected texts depend on the locale and time zone that the
 * fixture sets.
 */
#include <VelloranForPhotos/editors/EditorClass.h>

#include "DisplayRulesFixture.h"

#include <VelloranForPhotos/editors/EditorClasses.h>
#include <VelloranForPhotos/editors/GenericEditionViewController.h>

#include <ledgerine/editions/DateEdition.h>
#include <ledgerine/editions/PresetEditionTableRowValue.h>

#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace editor_class_tests {

using namespace velloran;
using ledgerine::MultiValuedString;
using ledgerine::PresetEdition;
using Insertion = PresetEdition::Insertion;

namespace {

using ContentRulesTest = DisplayRulesTest;

// Turns the editions into their names, so that a failed comparison prints readable lists. The
// order is kept, because the order of the actions is checked too.
std::vector<std::string> rawValues(const std::vector<FlatPresetEdition>& editions) {
    std::vector<std::string> values;
    for (auto edition : editions)
        values.emplace_back(edition.rawValue());
    return values;
}

// The same for action editions. A date distribution has no preset edition behind it, so it is
// given a marker of its own, and flatPresetEdition() is dereferenced only for the others.
std::vector<std::string> rawValues(const std::vector<FlatActionEdition>& editions) {
    std::vector<std::string> values;
    for (const auto& edition : editions)
        values.emplace_back(edition.isDateDistribution() ? "<date distribution>"
                                                         : edition.flatPresetEdition()->rawValue());
    return values;
}

// The order matters here. The two sort actions stand last, so cutting the list to ten leaves
// exactly the actions for plain text.
const std::vector<std::string> kAllTwelve{
    "keep_current_value", "remove_current_value",  "restore_original_value",  "copy_other_value",
    "edit_current_value", "search_and_replace",    "lowercase_text",          "uppercase_text",
    "capitalize_text",    "trim_whitespaces_text", "sort_in_ascending_order", "sort_in_descending_order"};
// The twelve without the three changes of letter case and the two sorts: 12 - 3 - 2 = 7.
const std::vector<std::string> kSeven{
    "keep_current_value", "remove_current_value", "restore_original_value", "copy_other_value",
    "edit_current_value", "search_and_replace",   "trim_whitespaces_text"};

} // namespace

TEST(EditorClass, everyClassHasItsNibItsActionsAndItsInsertionOffer) {
    struct Row {
        // A reference and not a copy, because the test compares the addresses of the classes.
        const EditorClass& editorClass;
        const char* name;
        const char* nibName;
        bool appendPrepend;
        std::vector<std::string> editions;
    };
    auto tenOfText = kAllTwelve;
    // Drops the two sort actions at the end: a text offers changes of letter case, but only the
    // keyword editor can sort its values.
    tenOfText.resize(10);
    // Insertion before or after the current value is offered for text and keywords alone. The
    // boolean editor has the seven actions without search and replace, and the image editor also
    // lacks editing the value. The last two classes can only keep what is there. The nib of the
    // not writable class is spelled "NoWritable", so a nib name cannot be derived from the class
    // name.
    const Row rows[] = {
        {EditorClasses::TextEditionViewController(), "TextEditionViewController", "TextEditionView", true,
         tenOfText},
        {EditorClasses::KeywordEditionViewController(), "KeywordEditionViewController", "KeywordEditionView",
         true, kAllTwelve},
        {EditorClasses::NumberEditionViewController(), "NumberEditionViewController", "NumberEditionView",
         false, kSeven},
        {EditorClasses::SpeedEditionViewController(), "SpeedEditionViewController", "SpeedEditionView", false,
         kSeven},
        {EditorClasses::EnumEditionViewController(), "EnumEditionViewController", "EnumEditionView", false,
         kSeven},
        {EditorClasses::CountryEditionViewController(), "CountryEditionViewController", "CountryEditionView",
         false, kSeven},
        {EditorClasses::DateTimeEditionViewController(), "DateTimeEditionViewController",
         "DateTimeEditionView", false, kSeven},
        {EditorClasses::DateTimeActionViewController(), "DateTimeActionViewController", "DateTimeActionView",
         false, kSeven},
        {EditorClasses::BooleanEditionViewController(),
         "BooleanEditionViewController",
         "BooleanEditionView",
         false,
         {"keep_current_value", "remove_current_value", "restore_original_value", "copy_other_value",
          "edit_current_value", "trim_whitespaces_text"}},
        {EditorClasses::ImageB64EditionViewController(),
         "ImageB64EditionViewController",
         "ImageB64EditionView",
         false,
         {"keep_current_value", "remove_current_value", "restore_original_value", "copy_other_value",
          "trim_whitespaces_text"}},
        {EditorClasses::UnknownEditionViewController(),
         "UnknownEditionViewController",
         "UnknownEditionView",
         false,
         {"keep_current_value"}},
        {EditorClasses::NotWritableEditionViewController(),
         "NotWritableEditionViewController",
         "NoWritableEditionView",
         false,
         {"keep_current_value"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.editorClass.name(), row.name);
        // Compared by address: each class is one shared object, reached here through its accessor
        // and below through its name.
        EXPECT_EQ(row.editorClass.superclass(), &EditorClasses::GenericEditionViewController());
        EXPECT_TRUE(row.editorClass.isSubclass(EditorClasses::GenericEditionViewController()));
        EXPECT_EQ(EditorClasses::named(row.name), &row.editorClass);
        EXPECT_EQ(row.editorClass.defaultNibName(), row.nibName);
        EXPECT_EQ(row.editorClass.supportsAppendPrependAction(), row.appendPrepend);
        EXPECT_EQ(rawValues(row.editorClass.supportedFlatPresetEditions()), row.editions);

        // The action editions follow the class's own list; only the date and time editor adds the
        // distribution.
        auto actions = row.editions;
        // The distribution comes after the class's own actions, so this editor has 7 + 1 = 8
        // action editions.
        if (row.editorClass == EditorClasses::DateTimeEditionViewController())
            actions.push_back("<date distribution>");
        EXPECT_EQ(rawValues(row.editorClass.supportedFlatActionEditions()), actions);
    }
    // The twelve classes in the rows above and the base they share.
    EXPECT_EQ(EditorClasses::all().size(), 13u);
    // A nib name is no class name, so the lookup finds nothing and gives null.
    EXPECT_EQ(EditorClasses::named("NoWritableEditionView"), nullptr);
}

TEST(EditorClass, theBaseOffersEveryActionAndNoInsertion) {
    const auto& base = EditorClasses::GenericEditionViewController();
    EXPECT_EQ(base.superclass(), nullptr);
    // The relation goes one way: the editors derive from the base, not the base from them.
    EXPECT_FALSE(base.isSubclass(EditorClasses::TextEditionViewController()));
    EXPECT_EQ(rawValues(base.supportedFlatPresetEditions()), kAllTwelve);
    EXPECT_EQ(rawValues(base.supportedFlatActionEditions()), kAllTwelve);
    EXPECT_FALSE(base.supportsAppendPrependAction());
}

// The call ends the program, so EXPECT_DEATH runs it in a child process and looks for the message
// in its error output. GoogleTest runs suites whose names end in DeathTest before the others.
TEST(EditorClassDeathTest, theBaseNibNameStopsTheProgram) {
    EXPECT_DEATH(EditorClasses::GenericEditionViewController().defaultNibName(),
                 "Fatal error: defaultNibName should be overridden");
}

TEST_F(ContentRulesTest, aTagRowShowsTheValueSummaryTheEditedMarkAndWhetherItCanBeEdited) {
    // What every class shows before its own rule: the marks come from the row, the texts from the summary.
    const auto& item = catalogueItem("EXIF:TransferFunction");
    // One row of the table and what should be shown for it: the text, the mode as a number and the
    // subtitle.
    struct Row {
        const char* name;
        MultiValuedString value;
        bool editable;
        bool edited;
        std::string text;
        std::int64_t mode;
        std::optional<std::string> subtitle;
    };
    const std::optional<std::string> cannotBeEdited = "Cannot be edited";
    // The mode starts at 0 for one value, 4 for several and 6 for none, and an edited row adds 1,
    // giving 1, 5 and 7. Whether the row can be edited never changes the mode; it only adds the
    // subtitle. An empty single value stays an empty text and does not turn into "No value".
    const Row rows[] = {
        {"one value", MultiValuedString::one("0 1 2"), true, false, "0 1 2", 0, std::nullopt},
        {"one value, edited", MultiValuedString::one("0 1 2"), true, true, "0 1 2", 1, std::nullopt},
        {"one value, not editable", MultiValuedString::one(""), false, false, "", 0, cannotBeEdited},
        {"several values", MultiValuedString::several({"a", "b"}), true, false, "Multiple values", 4,
         std::nullopt},
        {"several values, not editable", MultiValuedString::several({"a", "b"}), false, false,
         "Multiple values", 4, cannotBeEdited},
        {"several values, not editable, edited", MultiValuedString::several({"a", "b"}), false, true,
         "Multiple values", 5, cannotBeEdited},
        {"no value", MultiValuedString::none(), true, false, "No value", 6, std::nullopt},
        {"no value, edited", MultiValuedString::none(), true, true, "No value", 7, std::nullopt},
    };
    // These classes show the value of this tag just as it is stored, so a single expected text
    // serves all four.
    for (const auto* editorClass :
         {&EditorClasses::GenericEditionViewController(), &EditorClasses::UnknownEditionViewController(),
          &EditorClasses::NotWritableEditionViewController(),
          &EditorClasses::BooleanEditionViewController()}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(editorClass->name()) + ": " + row.name);
            auto content =
                editorClass->contentFromTagValue(tagRow(item, row.value, row.editable, row.edited));
            EXPECT_EQ(content.title, "Transfer Function");
            EXPECT_EQ(content.alternateTitle, "EXIF:TransferFunction");
            // Both sides are turned into text, so the kind of item is compared along with its
            // words, and a failure prints both.
            EXPECT_EQ(describe(content.item), describe(ContentValue::text(row.text)));
            EXPECT_EQ(content.mode.rawValue, row.mode);
            EXPECT_EQ(content.subtitle, row.subtitle);
            EXPECT_EQ(content.notes, std::nullopt);
            // The pointer form of any_cast gives null for another type instead of throwing, which
            // the next line turns into a readable failure.
            const auto* source = std::any_cast<ledgerine::TagValueTableRowValue>(&content.source);
            ASSERT_NE(source, nullptr);
            // The source has to hold the values of the row that was passed in, so an equal row is
            // built again to compare with.
            EXPECT_TRUE(source->hasSameValues(tagRow(item, row.value, row.editable, row.edited)));
        }
    }
}

TEST_F(ContentRulesTest, aRowBuiltAgainKeepsOnlyItsValuesAsTheSource) {
    // The table runs the rule again on every reload: contents must not pile up inside each other.
    auto row = tagRow(catalogueItem("EXIF:ImageDescription"), MultiValuedString::one("Lake"));
    const auto& editorClass = EditorClasses::TextEditionViewController();
    // From the second round on, the row handed to the rule already carries a content with a source
    // of its own. If the rule kept it, each reload would add another layer.
    for (int reload = 0; reload < 3; ++reload)
        row.content = editorClass.contentFromTagValue(row);
    // The reference form of any_cast throws if the type is wrong, which fails the test.
    const auto& content = std::any_cast<const ContentValue&>(row.content);
    const auto& source = std::any_cast<const ledgerine::TagValueTableRowValue&>(content.source);
    // The source is the row without its content. This is what keeps the nesting at one level,
    // however often the table reloads.
    EXPECT_FALSE(source.content.has_value());
    EXPECT_TRUE(source.hasSameValues(row));
}

TEST_F(ContentRulesTest, eachClassFormatsAOneValueRowByItsOwnRule) {
    // The tag belongs to the case as much as the class does, since some rules format the same kind
    // of value differently from tag to tag.
    struct Row {
        const EditorClass& editorClass;
        const char* tagName;
        const char* value;
        ContentValue::Item expected;
    };
    // A value that a rule cannot read is mostly shown as stored, such as "high" for a number or
    // "XYZ" for a country; an unreadable date instead gives an empty text. An exposure time of
    // 0.004 reads as "1 / 250", because 1 / 0.004 is 250. An empty keyword value gives no words at
    // all, not one empty word. The prefix of the image data is compared with its letter case, so
    // "Base64:" is not recognised. The character before PM is a narrow no-break space.
    const Row rows[] = {
        {EditorClasses::TextEditionViewController(), "EXIF:ImageDescription", "Lake at dawn",
         ContentValue::action(std::nullopt, "Lake at dawn")},
        {EditorClasses::TextEditionViewController(), "IPTC:ReferenceDate", "2023:01:02,2023:01:03",
         ContentValue::action(std::nullopt, "2023:01:02, 2023:01:03")},
        {EditorClasses::KeywordEditionViewController(), "IPTC:Keywords", "lake, dawn",
         ContentValue::words(std::nullopt, {"lake", "dawn"})},
        {EditorClasses::KeywordEditionViewController(), "IPTC:Keywords", "",
         ContentValue::words(std::nullopt, {})},
        {EditorClasses::NumberEditionViewController(), "EXIF:ISO", "1600", ContentValue::text("1,600")},
        {EditorClasses::NumberEditionViewController(), "XMP-xmp:Rating", "1", ContentValue::text("1.00")},
        {EditorClasses::NumberEditionViewController(), "EXIF:ISO", "high", ContentValue::text("high")},
        {EditorClasses::SpeedEditionViewController(), "EXIF:ExposureTime", "0.004",
         ContentValue::text("1 / 250")},
        {EditorClasses::SpeedEditionViewController(), "EXIF:ExposureTime", "fast",
         ContentValue::text("fast")},
        {EditorClasses::EnumEditionViewController(), "EXIF:Orientation", "6",
         ContentValue::text("Rotate 90 CW")},
        {EditorClasses::EnumEditionViewController(), "EXIF:Orientation", "42", ContentValue::text("42")},
        {EditorClasses::CountryEditionViewController(), "IPTC:Country-PrimaryLocationCode", "FRA",
         ContentValue::text("France (FRA)")},
        {EditorClasses::CountryEditionViewController(), "IPTC:Country-PrimaryLocationCode", "XYZ",
         ContentValue::text("XYZ")},
        {EditorClasses::BooleanEditionViewController(), "XMP-exif:FlashFired", "True",
         ContentValue::text("True")},
        // EXIF keeps no zone: the wall clock shows as stored, in any zone.
        {EditorClasses::DateTimeEditionViewController(), "EXIF:ModifyDate", "2023:05:01 14:30:00",
         ContentValue::text("May 1, 2023, 2:30:00\u202fPM")},
        {EditorClasses::DateTimeEditionViewController(), "IPTC:DateCreated", "2023:05:01",
         ContentValue::text("May 1, 2023")},
        {EditorClasses::DateTimeEditionViewController(), "EXIF:ModifyDate", "last spring",
         ContentValue::text("")},
        {EditorClasses::DateTimeActionViewController(), "EXIF:ModifyDate", "2023:05:01 14:30:00",
         ContentValue::text("May 1, 2023, 2:30:00\u202fPM")},
        {EditorClasses::DateTimeActionViewController(), "EXIF:ModifyDate", "last spring",
         ContentValue::text("")},
        {EditorClasses::ImageB64EditionViewController(), "File:EmbeddedJPG", "base64:/9j/4AAQ",
         ContentValue::text("Image data")},
        {EditorClasses::ImageB64EditionViewController(), "File:EmbeddedJPG", "Base64:/9j/4AAQ",
         ContentValue::text("Unknown image format")},
        {EditorClasses::UnknownEditionViewController(), "EXIF:TransferFunction", "0 1 2",
         ContentValue::text("0 1 2")},
        {EditorClasses::NotWritableEditionViewController(), "EXIF:ImageDescription", "Lake",
         ContentValue::text("Lake")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.editorClass.name()) + " " + row.tagName + " \"" + row.value + "\"");
        const auto& item = catalogueItem(row.tagName);
        // Each row is passed as editable and edited, so the same mode, 1, is expected whatever the
        // class.
        auto content =
            row.editorClass.contentFromTagValue(tagRow(item, MultiValuedString::one(row.value), true, true));
        EXPECT_EQ(describe(content.item), describe(row.expected));
        // The class's rule changes only the item.
        EXPECT_EQ(content.mode.rawValue, 1);
        // The titles come from the tag in the catalogue, so they are the same whichever class
        // formats the value.
        EXPECT_EQ(content.title, item.displayName());
        EXPECT_EQ(content.alternateTitle, item.tagName().rawValue());
    }
}

TEST_F(ContentRulesTest, aClassRuleLeavesRowsWithSeveralOrNoValuesToTheBase) {
    const auto& item = catalogueItem("EXIF:ISO");
    // Each class gets the same number tag, even those meant for other kinds of value. With several
    // values or none its own rule must not come into play, so the tag makes no difference.
    for (const auto* editorClass : EditorClasses::all()) {
        SCOPED_TRACE(editorClass->name());
        // The last argument makes the row one that cannot be edited, so the subtitle is checked
        // together with the text for several values.
        auto several =
            editorClass->contentFromTagValue(tagRow(item, MultiValuedString::several({"100", "200"}), false));
        EXPECT_EQ(describe(several.item), describe(ContentValue::text("Multiple values")));
        EXPECT_EQ(several.mode.rawValue, 4);
        EXPECT_EQ(several.subtitle, "Cannot be edited");
        auto none = editorClass->contentFromTagValue(tagRow(item, MultiValuedString::none()));
        // The missing value has its own text and mode, so it cannot be confused with a single
        // empty value, which has mode 0.
        EXPECT_EQ(describe(none.item), describe(ContentValue::text("No value")));
        EXPECT_EQ(none.mode.rawValue, 6);
    }
}

TEST_F(ContentRulesTest, theMovieTagsCarryTheirNoteThroughEveryRule) {
    const auto& cast = tagwright::TagItem::itemPLISTCast();
    // The class is looked up from the tag here, as the note must appear with whichever editor the
    // tag gets.
    const auto& editorClass = velloran::EditorClasses::editionViewControllerType(cast);
    auto content = editorClass.contentFromTagValue(tagRow(cast, MultiValuedString::one("Ann, Bo"), false));
    EXPECT_EQ(content.notes, "Stored in the movie's iTunMOVI property list.");
    // The names are split at the comma into separate words, without a heading, as the value comes
    // from a row and not from a preset.
    EXPECT_EQ(describe(content.item), describe(ContentValue::words(std::nullopt, {"Ann", "Bo"})));
}

namespace {

// One preset entry and what should be shown for it. It stands outside the tests because two of
// them share it with expectPresetRows().
struct PresetRow {
    const char* name;
    const EditorClass& editorClass;
    const char* tagName;
    PresetEdition edition;
    ContentValue::Item expected;
    // 6 where the value is kept, 4 where the text describes an action or a date edition, and 0
    // where a class shows the custom value itself.
    std::int64_t mode;
};

// Replacing is the default, so a row names an insertion only when it tests another one.
PresetEdition customValue(std::string value, Insertion insertion = Insertion::replace) {
    return PresetEdition::customValue(PresetEdition::UseCustomValueSettings(std::move(value), insertion));
}

// The name must be one that TagName can read, because the result is dereferenced at once. The
// formatter is not an argument of the settings' constructor and is set afterwards.
PresetEdition copyValue(const char* tagName, PresetEdition::CopyTagValueSettings::Formatter formatter,
                        Insertion insertion) {
    PresetEdition::CopyTagValueSettings settings(*tagwright::TagName::fromRawValue(tagName), insertion);
    settings.formatter = formatter;
    return PresetEdition::copyTagValue(settings);
}

PresetEdition customAction(PresetEdition::UseCustomActionSettings::Action action) {
    return PresetEdition::customAction(PresetEdition::UseCustomActionSettings(action));
}

// Runs the same checks over a table of any length. A failed ASSERT in here leaves only this
// function: the rows after it are skipped, while the calling test goes on.
void expectPresetRows(std::span<const PresetRow> rows) {
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.editorClass.name()) + ": " + row.name);
        const auto& item = catalogueItem(row.tagName);
        // Kept in a variable because it is needed twice, as the input of the rule and at the end
        // to compare with the source.
        ledgerine::PresetEditionTableRowValue entry(item, row.edition);
        auto content = row.editorClass.contentFromPresetEntry(entry);
        EXPECT_EQ(content.title, item.displayName());
        EXPECT_EQ(content.alternateTitle, item.tagName().rawValue());
        EXPECT_EQ(describe(content.item), describe(row.expected));
        EXPECT_EQ(content.mode.rawValue, row.mode);
        // A preset entry is expected to have neither a subtitle nor notes, whichever class shows
        // it.
        EXPECT_EQ(content.subtitle, std::nullopt);
        EXPECT_EQ(content.notes, std::nullopt);
        const auto* source = std::any_cast<ledgerine::PresetEditionTableRowValue>(&content.source);
        ASSERT_NE(source, nullptr);
        // The content has to carry the entry it was made from, tag and edition alike.
        EXPECT_EQ(*source, entry);
    }
}

} // namespace

TEST_F(ContentRulesTest, aPresetEntryShowsItsEditionWithTheBaseRule) {
    using Action = PresetEdition::UseCustomActionSettings::Action;
    using Formatter = PresetEdition::CopyTagValueSettings::Formatter;
    // This class adds no rule for presets, so its entries show the wording of the base. The last
    // two rows check that the not writable class and the base itself read the same way.
    const auto& base = EditorClasses::UnknownEditionViewController();
    PresetEdition::SearchAndReplaceSettings search("Lake", "Pond");
    // The option is switched on to show that it leaves no trace in the text: the entry names only
    // what is searched for and what replaces it.
    search.ignoreCase = true;
    // Only keeping the value has mode 6; the other editions have 4. The wording for a copied tag
    // depends on two choices, pretty or raw and the three insertions, so all 2 x 3 = 6
    // combinations are listed. An empty custom value is still quoted here, as Replace with "",
    // whereas the text and keyword classes read it as a removal.
    const PresetRow rows[] = {
        {"keep", base, "EXIF:Artist", PresetEdition::keep(), ContentValue::text("Keep the current value"), 6},
        {"remove", base, "EXIF:Artist", customAction(Action::removeCurrentValue),
         ContentValue::text("Remove the current value"), 4},
        {"restore", base, "EXIF:Artist", customAction(Action::restoreOriginalValue),
         ContentValue::text("Restore the original value"), 4},
        {"lowercase", base, "EXIF:Artist", customAction(Action::lowercase),
         ContentValue::text("Make lowercase"), 4},
        {"uppercase", base, "EXIF:Artist", customAction(Action::uppercase),
         ContentValue::text("Make uppercase"), 4},
        {"capitalize", base, "EXIF:Artist", customAction(Action::capitalize),
         ContentValue::text("Capitalize words"), 4},
        {"trim", base, "EXIF:Artist", customAction(Action::trimWhitespaces),
         ContentValue::text("Trim white space"), 4},
        {"sort up", base, "EXIF:Artist", customAction(Action::sortAscending),
         ContentValue::text("Sort in ascending order"), 4},
        {"sort down", base, "EXIF:Artist", customAction(Action::sortDescending),
         ContentValue::text("Sort in descending order"), 4},
        {"copy pretty, replace", base, "EXIF:Artist",
         copyValue("IPTC:By-line", Formatter::pretty, Insertion::replace),
         ContentValue::text("Replace with the value of IPTC:By-line"), 4},
        {"copy pretty, prepend", base, "EXIF:Artist",
         copyValue("IPTC:By-line", Formatter::pretty, Insertion::prepend),
         ContentValue::text("Prepend the value of IPTC:By-line"), 4},
        {"copy pretty, append", base, "EXIF:Artist",
         copyValue("IPTC:By-line", Formatter::pretty, Insertion::append),
         ContentValue::text("Append the value of IPTC:By-line"), 4},
        {"copy raw, replace", base, "EXIF:Artist",
         copyValue("IPTC:By-line", Formatter::raw, Insertion::replace),
         ContentValue::text("Replace with the raw value of IPTC:By-line"), 4},
        {"copy raw, prepend", base, "EXIF:Artist",
         copyValue("IPTC:By-line", Formatter::raw, Insertion::prepend),
         ContentValue::text("Prepend the raw value of IPTC:By-line"), 4},
        {"copy raw, append", base, "EXIF:Artist",
         copyValue("IPTC:By-line", Formatter::raw, Insertion::append),
         ContentValue::text("Append the raw value of IPTC:By-line"), 4},
        {"custom value, replace", base, "EXIF:Artist", customValue("Ann"),
         ContentValue::text("Replace with \"Ann\""), 4},
        {"custom value, prepend", base, "EXIF:Artist", customValue("Ann", Insertion::prepend),
         ContentValue::text("Prepend \"Ann\""), 4},
        {"custom value, append", base, "EXIF:Artist", customValue("Ann", Insertion::append),
         ContentValue::text("Append \"Ann\""), 4},
        {"empty custom value", base, "EXIF:Artist", customValue(""), ContentValue::text("Replace with \"\""),
         4},
        // A value is an argument, never a format: its own placeholders stay as typed.
        {"custom value with placeholders", base, "EXIF:Artist", customValue("%@ at 100%d"),
         ContentValue::text("Replace with \"%@ at 100%d\""), 4},
        {"search and replace", base, "EXIF:Artist", PresetEdition::searchAndReplace(search),
         ContentValue::text("Replace \"Lake\" with \"Pond\""), 4},
        {"not writable", EditorClasses::NotWritableEditionViewController(), "EXIF:Artist", customValue("Ann"),
         ContentValue::text("Replace with \"Ann\""), 4},
        {"base class", EditorClasses::GenericEditionViewController(), "EXIF:Artist", PresetEdition::keep(),
         ContentValue::text("Keep the current value"), 6},
    };
    expectPresetRows(rows);
}

TEST_F(ContentRulesTest, aPresetEntryWithACustomValueShowsItByTheClassRule) {
    using Formatter = PresetEdition::CopyTagValueSettings::Formatter;
    // The function is called on the spot, so that the values can be filled in and the edition
    // still be a constant.
    const auto shift = ledgerine::DateEdition::shift([] {
        ledgerine::DateValues values;
        values.day = -1;
        return values;
    }());
    const auto select = ledgerine::DateEdition::select(ledgerine::DateValues(
        foundation::Date::fromTimeIntervalSince1970(1682944200))); // 2023-05-01 12:30 UTC, 14:30 in Paris
    // For text and keywords an empty value is read by its effect: replacing with nothing removes,
    // mode 4, while adding nothing keeps, mode 6. A single blank is not empty and is shown as a
    // value. Only these two classes put the insertion in a heading; a number to append reads just
    // "1,600". A boolean shows Yes or No here, though a tag row shows the stored "True". Dates
    // have mode 4, and text that is no date edition, such as "2023:05:01 14:30:00", stays as
    // typed. An edition that is not a custom value falls back to the base wording.
    const PresetRow rows[] = {
        {"replace, empty", EditorClasses::TextEditionViewController(), "EXIF:ImageDescription",
         customValue(""), ContentValue::text("Remove the current value"), 4},
        {"prepend, empty", EditorClasses::TextEditionViewController(), "EXIF:ImageDescription",
         customValue("", Insertion::prepend), ContentValue::text("Keep the current value"), 6},
        {"append, empty", EditorClasses::TextEditionViewController(), "EXIF:ImageDescription",
         customValue("", Insertion::append), ContentValue::text("Keep the current value"), 6},
        {"replace, a blank", EditorClasses::TextEditionViewController(), "EXIF:ImageDescription",
         customValue(" "), ContentValue::action("Replace with", " "), 0},
        {"prepend", EditorClasses::TextEditionViewController(), "EXIF:ImageDescription",
         customValue("Lake", Insertion::prepend), ContentValue::action("Prepend", "Lake"), 0},
        {"append", EditorClasses::TextEditionViewController(), "EXIF:ImageDescription",
         customValue("Lake", Insertion::append), ContentValue::action("Append", "Lake"), 0},
        {"not a custom value", EditorClasses::TextEditionViewController(), "EXIF:ImageDescription",
         copyValue("EXIF:Artist", Formatter::pretty, Insertion::append),
         ContentValue::text("Append the value of EXIF:Artist"), 4},
        {"replace", EditorClasses::KeywordEditionViewController(), "IPTC:Keywords", customValue("lake, dawn"),
         ContentValue::words("Replace with", {"lake", "dawn"}), 0},
        {"append", EditorClasses::KeywordEditionViewController(), "IPTC:Keywords",
         customValue("lake", Insertion::append), ContentValue::words("Append", {"lake"}), 0},
        {"replace, empty", EditorClasses::KeywordEditionViewController(), "IPTC:Keywords", customValue(""),
         ContentValue::text("Remove the current value"), 4},
        {"prepend, empty", EditorClasses::KeywordEditionViewController(), "IPTC:Keywords",
         customValue("", Insertion::prepend), ContentValue::text("Keep the current value"), 6},
        {"number", EditorClasses::NumberEditionViewController(), "EXIF:ISO",
         customValue("1600", Insertion::append), ContentValue::text("1,600"), 0},
        {"not a number", EditorClasses::NumberEditionViewController(), "EXIF:ISO", customValue("high"),
         ContentValue::text("high"), 0},
        {"speed", EditorClasses::SpeedEditionViewController(), "EXIF:ExposureTime", customValue("0.004"),
         ContentValue::text("1 / 250"), 0},
        {"country", EditorClasses::CountryEditionViewController(), "IPTC:Country-PrimaryLocationCode",
         customValue("FRA"), ContentValue::text("France (FRA)"), 0},
        {"choice", EditorClasses::EnumEditionViewController(), "EXIF:Orientation", customValue("6"),
         ContentValue::text("Rotate 90 CW"), 0},
        {"not a choice", EditorClasses::EnumEditionViewController(), "EXIF:Orientation", customValue("42"),
         ContentValue::text("42"), 0},
        {"true", EditorClasses::BooleanEditionViewController(), "XMP-exif:FlashFired", customValue("True"),
         ContentValue::text("Yes"), 0},
        {"false", EditorClasses::BooleanEditionViewController(), "XMP-exif:FlashFired", customValue("False"),
         ContentValue::text("No"), 0},
        {"no boolean", EditorClasses::BooleanEditionViewController(), "XMP-exif:FlashFired", customValue(""),
         ContentValue::text("No"), 0},
        {"empty image", EditorClasses::ImageB64EditionViewController(), "File:EmbeddedJPG", customValue(""),
         ContentValue::text("Yes"), 0},
        {"blank image", EditorClasses::ImageB64EditionViewController(), "File:EmbeddedJPG",
         customValue(" \n"), ContentValue::text("Yes"), 0},
        {"image data", EditorClasses::ImageB64EditionViewController(), "File:EmbeddedJPG",
         customValue("base64:/9j/"), ContentValue::text("No"), 0},
        {"shift", EditorClasses::DateTimeEditionViewController(), "EXIF:ModifyDate",
         customValue(shift.description()), ContentValue::text(shift.localizedDescription()), 4},
        {"select", EditorClasses::DateTimeEditionViewController(), "EXIF:ModifyDate",
         customValue(select.description()), ContentValue::text("May 1, 2023, 2:30:00\u202fPM"), 4},
        {"no edition", EditorClasses::DateTimeEditionViewController(), "EXIF:ModifyDate",
         customValue("2023:05:01 14:30:00"), ContentValue::text("2023:05:01 14:30:00"), 4},
        {"shift", EditorClasses::DateTimeActionViewController(), "EXIF:ModifyDate",
         customValue(shift.description()), ContentValue::text(shift.localizedDescription()), 4},
        {"not a custom value", EditorClasses::DateTimeActionViewController(), "EXIF:ModifyDate",
         PresetEdition::keep(), ContentValue::text("Keep the current value"), 6},
    };
    // The same checks as for the base rule, so a class's own rule must leave the titles and the
    // source as they are.
    expectPresetRows(rows);
}

TEST_F(ContentRulesTest, aCopyFromAnotherPlaceIsTitledWithThePlaceAndReadsLikeItsTag) {
    // The thumbnail's compression beside the image's own: the rows of one tag must tell apart.
    const auto& item = catalogueItem("EXIF:Compression");
    // The class is found from the tag, and one class formats all three rows, so the differences
    // below come from the rows alone.
    const auto& editorClass = EditorClasses::editionViewControllerType(item);
    auto own = editorClass.contentFromTagValue(tagRow(item, MultiValuedString::one("1"), true));
    auto copyRow = tagRow(item, MultiValuedString::one("6"), false);
    // The place is the only thing that marks the row as a copy. The row above leaves it unset, and
    // its title therefore has no addition.
    copyRow.location = "IFD1";
    auto copy = editorClass.contentFromTagValue(copyRow);

    EXPECT_EQ(own.title, "Compression");
    EXPECT_EQ(copy.title, "Compression (IFD1)");
    // The raw tag name stays the same for both rows: the place goes into the title only.
    EXPECT_EQ(copy.alternateTitle, own.alternateTitle);
    EXPECT_EQ(copy.subtitle, "Cannot be edited");
    // The copy's value reads by its tag's own rule.
    auto sameValue = editorClass.contentFromTagValue(tagRow(item, MultiValuedString::one("6"), false));
    // This row has the copy's value, 6, but no place. Equal items show that the place does not
    // affect how the value is read.
    EXPECT_EQ(describe(copy.item), describe(sameValue.item));
}

} // namespace editor_class_tests
