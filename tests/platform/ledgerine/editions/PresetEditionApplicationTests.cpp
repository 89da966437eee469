/*
 * Applies one edition at a time to a tag with a given current value and compares the outcome with
 * the expected one. Small builders make the editions; each is turned into a PreparedPresetEdition,
 * which may already hold an error about its pattern or template, and is then applied to a target
 * and, for copies, to the value read from the source tag. One large table covers the edition kinds
 * against text, list, number, date and binary tags. Two further tests look at the error that
 * preparing alone reports, before a value is involved.
 */
#include "LedgerineTestSupport.h"

#include <ledgerine/editions/PresetEditionApplication.h>

#include <tagwright/TagItem.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace preset_edition_application_tests {

using namespace ledgerine;
using Action = PresetEdition::UseCustomActionSettings::Action;
using Insertion = PresetEdition::Insertion;
using OutcomeKind = PresetEditionOutcome::Kind;

namespace {

using ledgerine::testing::catalogueItem;

PresetEdition action(Action action) {
    return PresetEdition::customAction(PresetEdition::UseCustomActionSettings(action));
}

// The source must be a well-formed tag name, since the parsed result is dereferenced at once. The
// name alone brings no value: the row's `copied` field supplies what the source tag is supposed to
// hold.
PresetEdition copy(const char* source, Insertion insertion = Insertion::replace) {
    return PresetEdition::copyTagValue(
        PresetEdition::CopyTagValueSettings(*tagwright::TagName::fromRawValue(source), insertion));
}

// The value is given as a user would write it for the tag, so a list value carries its own
// escapes: the literal "x\\, y" is one element containing a comma, not two elements.
PresetEdition custom(std::string value, Insertion insertion = Insertion::replace) {
    return PresetEdition::customValue(PresetEdition::UseCustomValueSettings(std::move(value), insertion));
}

// The flags are positional in the rows: regex, case, diacritics, width. So search("e", "3", false,
// false, false, true) is a plain search that ignores width only.
PresetEdition search(std::string text, std::string replacement, bool regex = false, bool ignoreCase = false,
                     bool ignoreDiacritics = false, bool ignoreWidth = false) {
    PresetEdition::SearchAndReplaceSettings settings(std::move(text), std::move(replacement));
    // With regex on, the replacement is a template as well: "$2 $1" turns "Ann Smith" into "Smith
    // Ann". With it off, both texts are literal and even "(" is a valid search.
    settings.regex = regex;
    settings.ignoreCase = ignoreCase;
    // Folding affects what matches, not the text that stays. Searching "e" in "éclair Écrit"
    // replaces the small é, but É is kept with its accent because case still counts.
    settings.ignoreDiacritics = ignoreDiacritics;
    // Lets the full-width "ｅ" match a plain "e", so "ｅxit" becomes "3xit".
    settings.ignoreWidth = ignoreWidth;
    return PresetEdition::searchAndReplace(std::move(settings));
}

PresetEditionOutcome newValueOutcome(std::string text) {
    return PresetEditionOutcome::newValue(std::move(text));
}

// The empty text is only a filler. The table's loop compares refusals by kind and demands a
// non-empty reason, so comparing this value with == would fail for a proper refusal.
PresetEditionOutcome refusedOutcome() {
    return PresetEditionOutcome::refused("");
}

constexpr const char* text = "EXIF:Artist";
// Values of this tag are elements separated by ", ", and a comma inside an element is written
// "\,". Editions work on the elements, so prepending "c" to "a, b" gives "c, a, b".
constexpr const char* list = "XMP-dc:Subject";
// A value copied here is brought into the tag's own form, "0400" becoming "400". Text that is no
// number is refused, and so are appending and changing case.
constexpr const char* number = "EXIF:ISO";
// A custom value on this tag must be a date edit in its written form, beginning "date-edition:". A
// plain date such as "2020:01:01 10:00:00" is refused.
constexpr const char* date = "EXIF:DateTimeOriginal";
// In these rows the tag accepts only a copy of another binary value. A custom value is refused
// even when it is written in the same "base64:" form.
constexpr const char* binary = "IPTC:ObjectPreviewData";

} // namespace

} // namespace preset_edition_application_tests

namespace ledgerine {
// Must stay in the namespace of PresetEditionOutcome: GoogleTest finds it by argument-dependent
// lookup, and from the test namespace it would be missed and failures would print less readably.
void PrintTo(const PresetEditionOutcome& outcome, std::ostream* out) {
    *out << "kind " << static_cast<int>(outcome.kind) << " \"" << outcome.text << "\"";
    // The date edit is optional and is dereferenced only when present; most outcomes in the table
    // have none.
    if (outcome.dateEdition) *out << " " << outcome.dateEdition->description();
}
} // namespace ledgerine

namespace preset_edition_application_tests {

// Every kind of edition, on the kinds of tag it can meet, including what the guards refuse whatever the
// interface or a preset file let through.
TEST(PresetEditionApplication, appliesEveryEditionKindToATableOfValues) {
    struct Case {
        const char* label;
        PresetEdition edition;
        const char* tag;
        // No value means the tag is absent, which differs from an empty text. Appending "Bo" to an
        // absent value gives "Bo", and trimming one leaves it unchanged.
        std::optional<std::string> current;
        // Written {} by rows that copy nothing, and std::nullopt where a copy finds its source tag
        // absent. The latter must come out as unchanged and not clear the target.
        std::optional<std::string> copied;
        PresetEditionOutcome expected;
    };
    // Appending to a single text joins without a separator, "Ann" and "Bo" giving "AnnBo", so a
    // wanted space belongs in the value. Sorting compares digits as numbers, hence a2 before a10,
    // and does nothing to a text tag even when its value contains commas. Binary data is
    // recognised by its value too: "base64:" content in a text tag refuses uppercase. In the last
    // row, thirty letters followed by "!" make the nested repeats of (a+)+$ backtrack
    // exponentially, and the edition must give up with a refusal.
    const Case cases[] = {
        {"keep", PresetEdition::keep(), text, "Ann", {}, PresetEditionOutcome::unchanged()},
        {"remove", action(Action::removeCurrentValue), text, "Ann", {}, {OutcomeKind::clear, {}, {}}},
        {"restore",
         action(Action::restoreOriginalValue),
         date,
         "2021:06:05 14:03:02",
         {},
         {OutcomeKind::restore, {}, {}}},
        {"lowercase", action(Action::lowercase), text, "Ann SMITH", {}, newValueOutcome("ann smith")},
        {"uppercase each element",
         action(Action::uppercase),
         list,
         "sea, Paris\\, France",
         {},
         newValueOutcome("SEA, PARIS\\, FRANCE")},
        {"capitalize",
         action(Action::capitalize),
         text,
         "jean-luc PICARD",
         {},
         newValueOutcome("Jean-Luc Picard")},
        {"trim", action(Action::trimWhitespaces), text, "  Ann \n", {}, newValueOutcome("Ann")},
        {"trim nothing to trim",
         action(Action::trimWhitespaces),
         text,
         "Ann",
         {},
         PresetEditionOutcome::unchanged()},
        {"trim an absent value",
         action(Action::trimWhitespaces),
         text,
         std::nullopt,
         {},
         PresetEditionOutcome::unchanged()},
        {"uppercase binary data", action(Action::uppercase), binary, "base64:/9j/AA==", {}, refusedOutcome()},
        {"uppercase binary data in a text tag",
         action(Action::uppercase),
         text,
         "base64:/9j/AA==",
         {},
         refusedOutcome()},
        {"uppercase a number", action(Action::uppercase), number, "400", {}, refusedOutcome()},
        {"sort ascending",
         action(Action::sortAscending),
         list,
         "b, a10, a2",
         {},
         newValueOutcome("a2, a10, b")},
        {"sort descending",
         action(Action::sortDescending),
         list,
         "a2, b, a10",
         {},
         newValueOutcome("b, a10, a2")},
        {"sort a single value",
         action(Action::sortAscending),
         text,
         "b, a",
         {},
         PresetEditionOutcome::unchanged()},
        {"copy replaces", copy("IPTC:City"), text, "Ann", "Paris", newValueOutcome("Paris")},
        {"copy from an absent tag", copy("IPTC:City"), text, "Ann", std::nullopt,
         PresetEditionOutcome::unchanged()},
        {"copy prepends", copy("IPTC:City", Insertion::prepend), text, "Ann", "Bo ",
         newValueOutcome("Bo Ann")},
        {"copy appends", copy("IPTC:City", Insertion::append), text, "Ann", "Bo", newValueOutcome("AnnBo")},
        {"copy appends to an absent value", copy("IPTC:City", Insertion::append), text, std::nullopt, "Bo",
         newValueOutcome("Bo")},
        {"copy appends elements", copy("IPTC:Keywords", Insertion::append), list, "a, b", "c, d",
         newValueOutcome("a, b, c, d")},
        {"copy prepends elements", copy("IPTC:Keywords", Insertion::prepend), list, "a, b", "c",
         newValueOutcome("c, a, b")},
        {"copy a number in the target's form", copy("EXIF:ISOSpeed"), number, "100", "0400",
         newValueOutcome("400")},
        {"copy a text into a number", copy("EXIF:Artist"), number, "100", "Ann", refusedOutcome()},
        {"copy appends to a number", copy("EXIF:ISOSpeed", Insertion::append), number, "100", "4",
         refusedOutcome()},
        {"copy binary over binary", copy("EXIF:ApplicationNotes"), binary, std::nullopt, "base64:AAAA",
         newValueOutcome("base64:AAAA")},
        {"copy binary into a text", copy("EXIF:ApplicationNotes"), text, "Ann", "base64:AAAA",
         refusedOutcome()},
        {"copy a text into binary", copy("EXIF:Artist"), binary, std::nullopt, "Ann", refusedOutcome()},
        {"custom value replaces", custom("Bo"), text, "Ann", {}, newValueOutcome("Bo")},
        {"custom empty value", custom(""), text, "Ann", {}, newValueOutcome("")},
        {"custom value appends",
         custom(" Smith", Insertion::append),
         text,
         "Ann",
         {},
         newValueOutcome("Ann Smith")},
        {"custom value prepends elements",
         custom("x\\, y", Insertion::prepend),
         list,
         "a",
         {},
         newValueOutcome("x\\, y, a")},
        {"custom value that the tag cannot take", custom("many"), number, "100", {}, refusedOutcome()},
        {"custom value on a date is a date edit",
         custom("date-edition:shift hour=1"),
         date,
         "2021:06:05 14:03:02",
         {},
         {OutcomeKind::dateEdition, {}, DateEdition::fromDescription("date-edition:shift hour=1")}},
        {"custom text on a date",
         custom("2020:01:01 10:00:00"),
         date,
         "2021:06:05 14:03:02",
         {},
         refusedOutcome()},
        {"custom value on binary", custom("base64:AAAA"), binary, std::nullopt, {}, refusedOutcome()},
        {"search replaces every occurrence", search("a", "o"), text, "banana", {}, newValueOutcome("bonono")},
        {"search minds case unless asked",
         search("A", "o"),
         text,
         "banana",
         {},
         PresetEditionOutcome::unchanged()},
        {"search ignoring case",
         search("A", "o", false, true),
         text,
         "bAnana",
         {},
         newValueOutcome("bonono")},
        {"search ignoring diacritics",
         search("e", "E", false, false, true),
         text,
         "éclair Écrit",
         {},
         newValueOutcome("Eclair Écrit")},
        {"search ignoring width",
         search("e", "3", false, false, false, true),
         text,
         "ｅxit",
         {},
         newValueOutcome("3xit")},
        {"search with every fold",
         search("É", "E", false, true, true, true),
         text,
         "ｅ é",
         {},
         newValueOutcome("E E")},
        {"search with an empty text", search("", "x"), text, "Ann", {}, PresetEditionOutcome::unchanged()},
        {"search in each element",
         search(",", ";"),
         list,
         "Paris\\, France, nice",
         {},
         newValueOutcome("Paris; France, nice")},
        {"search in binary data", search("A", "B"), binary, "base64:AAAA", {}, refusedOutcome()},
        {"regular expression with groups",
         search("(\\w+) (\\w+)", "$2 $1", true),
         text,
         "Ann Smith",
         {},
         newValueOutcome("Smith Ann")},
        {"regular expression ignoring case",
         search("^ann", "Bo", true, true),
         text,
         "ANN Smith",
         {},
         newValueOutcome("Bo Smith")},
        {"regular expression that does not compile",
         search("(", "x", true),
         text,
         "Ann",
         {},
         refusedOutcome()},
        {"regular expression that runs away",
         search("(a+)+$", "x", true),
         text,
         std::string(30, 'a') + "!",
         {},
         refusedOutcome()},
    };
    for (const Case& row : cases) {
        // Names the row in each failure below, since all rows share the same assertions.
        SCOPED_TRACE(row.label);
        const tagwright::TagItem& target = catalogueItem(row.tag);
        // A pattern that does not compile does not throw here. The edition is still built, and the
        // error comes back as a refusal when it is applied.
        const PreparedPresetEdition prepared(row.edition);
        // The third field of the target is asked of the tag and not written in the table, so a row
        // cannot contradict the tag it names.
        const PresetEditionOutcome outcome =
            prepared.apply({&target, row.current, target.isInSequence()}, row.copied);
        // The wording of a refusal is left open here; only its kind and the presence of a reason
        // are checked. Exact messages for templates are compared further down.
        if (row.expected.kind == OutcomeKind::refused) {
            EXPECT_EQ(outcome.kind, OutcomeKind::refused) << outcome.text;
            EXPECT_FALSE(outcome.text.empty()) << "a refusal says why";
        } else {
            // Compares whole outcomes, so a date row must also yield the same date edit and not
            // merely the right kind.
            EXPECT_EQ(outcome, row.expected);
        }
    }
}

// The error is known from the edition alone, so a caller can ask once before going through its
// values. The same "(" is an error as a pattern and fine as plain text.
TEST(PresetEditionApplication, aPatternThatDoesNotCompileRefusesTheWholeEdition) {
    EXPECT_TRUE(PreparedPresetEdition(search("(", "x", true)).error().has_value());
    EXPECT_FALSE(PreparedPresetEdition(search("(", "x")).error().has_value())
        << "a plain search has no pattern";
    EXPECT_FALSE(PreparedPresetEdition(search("a+", "x", true)).error().has_value());
}

// A replacement template the pattern cannot fill is refused as a bad pattern is, instead of changing
// nothing (or deleting the matches) without a word; a good one still replaces.
TEST(PresetEditionApplication, aTemplateThatCannotReplaceRefusesTheWholeEdition) {
    // The literals are C++ escaped: "US\\$ 5" reaches the template as US\$ 5, where the backslash
    // makes the dollar sign literal. Group numbers are checked against the pattern, so "$9" fails
    // for "a", which has none, while "$0" is accepted beside the groups of the last row.
    const struct {
        const char* pattern;
        const char* replacement;
        const char* error; // none: the template is good
    } cases[] = {
        {"a", "$", "the replacement \"$\" has a \"$\" that names no group; write \"\\$\" for a dollar sign"},
        {"a", "US$ 5",
         "the replacement \"US$ 5\" has a \"$\" that names no group; write \"\\$\" for a dollar sign"},
        {"a", "$9", "the replacement \"$9\" names group 9, and the pattern has 0"},
        {"(a)", "x\\", "the replacement \"x\\\" ends in a \"\\\" that escapes nothing"},
        {"(?<first>a)", "${second}",
         "the replacement \"${second}\" names a group \"second\" that the pattern lacks"},
        {"(a)", "[$1] US\\$ 5", nullptr},
        {"(?<first>a)(b)", "${first}$2$0", nullptr},
    };
    for (const auto& c : cases) {
        const PreparedPresetEdition edition(search(c.pattern, c.replacement, true));
        // The two cases need separate branches because a std::string cannot be built from a null
        // pointer.
        if (c.error)
            EXPECT_EQ(edition.error(), std::optional<std::string>(c.error)) << c.replacement;
        else
            EXPECT_EQ(edition.error(), std::nullopt) << c.replacement;
    }
    // Each match in "banana" becomes "[a] US$ 5": $1 is filled with the matched letter and the
    // escaped dollar sign loses its backslash. Three matches give three copies, with b and the two
    // n's left between them.
    const PreparedPresetEdition good(search("(a)", "[$1] US\\$ 5", true));
    const auto outcome = good.apply({tagwright::TagItem::item(text), "banana", false}, std::nullopt);
    EXPECT_EQ(outcome.text, "b[a] US$ 5n[a] US$ 5n[a] US$ 5");
}

} // namespace preset_edition_application_tests
