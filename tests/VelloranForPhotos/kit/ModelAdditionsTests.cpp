/*
 * Checks the small display and search helpers added to the model types: the summary of a value
 * set, the text and search of a country code, the row behind a table entry, and the titles of
 * filter choices. Each test builds its model values directly and compares the helper's result.
 */
#include <VelloranForPhotos/kit/ModelAdditions.h>

#include <ledgerine/tables/TagValueTableEntry.h>
#include <ledgerine/tables/ValueSet.h>
#include <ledgerine/values/CountryCode.h>

#include <tagwright/TagItem.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ledgerine::MultiValuedString;
using ledgerine::ValueSet;
using tagwright::TagItem;

namespace {

// Sets just the two fields that the description is expected to depend on; the others keep their
// defaults.
ValueSet valueSet(std::vector<const TagItem*> items, MultiValuedString value) {
    ValueSet set;
    set.tagItems = std::move(items);
    set.value = std::move(value);
    return set;
}

TEST(ValueSetDescription, namesOneTagAndCountsSeveral) {
    auto* original = &TagItem::itemEXIFDateTimeOriginal();
    auto* orientation = &TagItem::itemEXIFOrientation();
    auto* description = &TagItem::itemEXIFImageDescription();
    struct Case {
        const char* name;
        ValueSet set;
        std::string expected;
    };
    // One tag is shown by its raw name, even when it has two values. Any other count gives "N
    // tags", and the number of values is added only when there are several: three tags with five
    // values read "3 tags - 5 values", with one value just "3 tags".
    const Case cases[] = {
        {"oneTag", valueSet({original}, MultiValuedString::several({"a", "b"})), original->name().rawValue()},
        {"threeTagsFiveValues",
         valueSet({original, orientation, description},
                  MultiValuedString::several({"1", "2", "3", "4", "5"})),
         "3 tags - 5 values"},
        {"threeTagsOneValue", valueSet({original, orientation, description}, MultiValuedString::one("x")),
         "3 tags"},
        {"noTag", valueSet({}, MultiValuedString::none()), "0 tags"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(velloran::valueSetDescription(c.set), c.expected) << c.name;
}

TEST(CountryCodeSearch, findsACountryByItsNameAndByItsCode) {
    auto france = ledgerine::CountryCode::fromString("FRA");
    // Stops the test here if the code is not known, since the lines below dereference the result.
    ASSERT_TRUE(france);
    EXPECT_EQ(velloran::localizedDescription(*france), france->localizedName() + ": FRA");
    // Search ignores case, and every word of the list must be found, though not in the same place:
    // "france" can only come from the name, as it is longer than the code.
    const std::vector<std::string> byName{"fran"}, byCode{"fra"}, byBoth{"france", "fra"}, other{"germany"};
    EXPECT_TRUE(velloran::searches(*france, byName));
    EXPECT_TRUE(velloran::searches(*france, byCode));
    EXPECT_TRUE(velloran::searches(*france, byBoth));
    EXPECT_FALSE(velloran::searches(*france, other));
}

TEST(TableEntryRowValue, isTheRowOfATagAndNoneForASectionHeader) {
    // A section header has no tag, so it yields an empty optional and callers must check before
    // using the row.
    EXPECT_FALSE(velloran::rowValue(ledgerine::TagValueTableEntry::section("EXIF")));
    auto entry = ledgerine::TagValueTableEntry::row(
        ledgerine::TagValueTableRowValue(TagItem::itemEXIFOrientation(), {}));
    auto row = velloran::rowValue(entry);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->tagName, TagItem::itemEXIFOrientation().name());
    EXPECT_TRUE(row->hasSameValues(*entry.rowValue()));
}

TEST(FilterConstraintTitles, readTheSegmentTexts) {
    using Filter = ledgerine::TagValueTableFilter;
    // The title depends on the type as well as the case: "ignore" reads "Any" in both choices.
    EXPECT_EQ(velloran::localizedTitle(Filter::ValueEditionConstraint::ignore), "Any");
    EXPECT_EQ(velloran::localizedTitle(Filter::ValueEditionConstraint::edited), "Edited");
    EXPECT_EQ(velloran::localizedTitle(Filter::ValueEditionConstraint::unedited), "Not edited");
    EXPECT_EQ(velloran::localizedTitle(Filter::ValueStateConstraint::ignore), "Any");
    EXPECT_EQ(velloran::localizedTitle(Filter::ValueStateConstraint::with), "With value");
    EXPECT_EQ(velloran::localizedTitle(Filter::ValueStateConstraint::without), "Without value");
}

} // namespace
