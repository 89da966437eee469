/*
 * Checks which editor class the factory picks for a tag, using real items of the catalogue. Each
 * table row names a tag, the traits that make it an example of a rule, and the class expected. A
 * row's traits are checked before the factory is asked, so a change in the catalogue can be told
 * from a change in the rules. A last test goes through the whole catalogue for classes the edition
 * factory must not give.
 */
#include <VelloranForPhotos/editors/GenericEditionViewController.h>

#include <VelloranForPhotos/editors/EditorClasses.h>

#include <tagwright/TagItem.h>

#include <gtest/gtest.h>

#include <string>

namespace generic_edition_view_controller_tests {

using namespace velloran;

namespace {

// A real catalogue item for a rule of the factory; the row checks first that the item still has the
// traits that make it an example of that rule.
struct FactoryRow {
    // A label for people: it appears in the first test's trace, and no check reads it.
    const char* rule;
    const char* tagName;
    const char* type;
    bool inSequence;
    bool hasChoices;
    // A reference, so the class it refers to must outlive the row. The tests compare it by name.
    const EditorClass& expected;
};

// These are EXPECTs, so a tag whose traits have changed is reported and the factory is still asked
// about it. When both fail, look at the catalogue first.
void expectTraits(const FactoryRow& row, const tagwright::TagItem& item) {
    EXPECT_EQ(item.type().rawValue(), row.type) << row.tagName;
    EXPECT_EQ(item.isInSequence(), row.inSequence) << row.tagName;
    EXPECT_EQ(!item.choices().empty(), row.hasChoices) << row.tagName;
}

} // namespace

// The order of the rules matters, since many of these tags fit more than one. Being in a sequence
// comes before the type: IPTC:ReferenceDate is a date, yet it gets the text editor, and only
// strings in a sequence get the keyword editor. Having choices also comes before the type, so
// File:ColorSpace gets the enum editor though it is a string. The country code has to be tried
// before the plain string.
TEST(GenericEditionViewController, editionViewControllerTypeTakesTheFirstRuleThatHolds) {
    const FactoryRow rows[] = {
        {"string in sequence", "IPTC:Keywords", "string", true, false,
         EditorClasses::KeywordEditionViewController()},
        {"string in sequence", "XMP-dc:Subject", "string", true, false,
         EditorClasses::KeywordEditionViewController()},
        {"date in sequence", "IPTC:ReferenceDate", "date", true, false,
         EditorClasses::TextEditionViewController()},
        {"number in sequence", "XMP-xmp:PageImageHeight", "integer", true, false,
         EditorClasses::TextEditionViewController()},
        {"image in sequence", "XMP-xmp:PageImage", "base64image", true, false,
         EditorClasses::TextEditionViewController()},
        {"number with choices", "EXIF:Orientation", "int16u", false, true,
         EditorClasses::EnumEditionViewController()},
        {"string with choices", "File:ColorSpace", "string", false, true,
         EditorClasses::EnumEditionViewController()},
        {"speed", "EXIF:ExposureTime", "speed", false, false, EditorClasses::SpeedEditionViewController()},
        {"country code, also a string", "IPTC:Country-PrimaryLocationCode", "countrycode", false, false,
         EditorClasses::CountryEditionViewController()},
        {"country code, also a string", "XMP-iptcCore:CountryCode", "countrycode", false, false,
         EditorClasses::CountryEditionViewController()},
        {"string", "EXIF:ImageDescription", "string", false, false,
         EditorClasses::TextEditionViewController()},
        {"integer", "EXIF:ISO", "int16u", false, false, EditorClasses::NumberEditionViewController()},
        {"real", "XMP-xmp:Rating", "real", false, false, EditorClasses::NumberEditionViewController()},
        {"boolean", "XMP-exif:FlashFired", "boolean", false, false,
         EditorClasses::BooleanEditionViewController()},
        {"date and time", "EXIF:ModifyDate", "datetime", false, false,
         EditorClasses::DateTimeEditionViewController()},
        {"date", "IPTC:DateCreated", "date", false, false, EditorClasses::DateTimeEditionViewController()},
        {"time", "IPTC:TimeCreated", "digitstime", false, false,
         EditorClasses::DateTimeEditionViewController()},
        {"time without zone", "GPS:GPSTimeStamp", "partialtime", false, false,
         EditorClasses::DateTimeEditionViewController()},
        {"image", "File:EmbeddedJPG", "base64image", false, false,
         EditorClasses::ImageB64EditionViewController()},
        {"no editor's type", "EXIF:TransferFunction", "binary", false, false,
         EditorClasses::UnknownEditionViewController()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.rule) + ": " + row.tagName);
        const auto* item = tagwright::TagItem::item(std::string_view(row.tagName));
        // An unknown tag name gives a null pointer, and the next line reads through it.
        ASSERT_NE(item, nullptr);
        expectTraits(row, *item);
        // Names are compared so that a failure prints the two classes in readable form.
        EXPECT_EQ(EditorClasses::editionViewControllerType(*item).name(), row.expected.name());
    }
}

// Here the date rule comes before the sequence rule: IPTC:ReferenceDate gets the text editor when
// its value is edited and the date action editor for an action. The last three rows, which are no
// dates, expect the same class from both functions.
TEST(GenericEditionViewController, actionViewControllerTypeGivesTheDateActionEditorForEveryDateAndTimeTag) {
    const FactoryRow rows[] = {
        {"date in sequence", "IPTC:ReferenceDate", "date", true, false,
         EditorClasses::DateTimeActionViewController()},
        {"date and time", "EXIF:ModifyDate", "datetime", false, false,
         EditorClasses::DateTimeActionViewController()},
        {"time without zone", "GPS:GPSTimeStamp", "partialtime", false, false,
         EditorClasses::DateTimeActionViewController()},
        {"string in sequence", "IPTC:Keywords", "string", true, false,
         EditorClasses::KeywordEditionViewController()},
        {"number with choices", "EXIF:Orientation", "int16u", false, true,
         EditorClasses::EnumEditionViewController()},
        {"no editor's type", "EXIF:TransferFunction", "binary", false, false,
         EditorClasses::UnknownEditionViewController()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tagName);
        const auto* item = tagwright::TagItem::item(std::string_view(row.tagName));
        ASSERT_NE(item, nullptr);
        expectTraits(row, *item);
        EXPECT_EQ(EditorClasses::actionViewControllerType(*item).name(), row.expected.name());
    }
}

// The table above can't show that a class is never given, so this asks about every tag. It
// concerns editionViewControllerType alone, as the date action editor is a proper answer of the
// other function.
TEST(GenericEditionViewController, theFactoryNeverGivesTheBaseTheNotWritableOrTheDateActionEditor) {
    for (const auto* item : tagwright::TagItem::allCases()) {
        const auto& editorClass = EditorClasses::editionViewControllerType(*item);
        // Asserted, so that the first wrong tag ends the test with its name instead of one failure
        // for each tag in the catalogue.
        ASSERT_NE(editorClass, EditorClasses::GenericEditionViewController()) << item->tagName().rawValue();
        ASSERT_NE(editorClass, EditorClasses::NotWritableEditionViewController())
            << item->tagName().rawValue();
        ASSERT_NE(editorClass, EditorClasses::DateTimeActionViewController()) << item->tagName().rawValue();
    }
}

} // namespace generic_edition_view_controller_tests
