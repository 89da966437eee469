/*
 * Turns stored tag strings and dates into the text the user reads. Most functions take the same
 * path: the tag's converter makes a typed value, std::get_if picks the kind the function can show,
 * and a failed conversion or another kind gives nullopt, which lets a caller use something else.
 * Formatters are made anew for each call, so a caller may change its own, as dateString() does
 * with the time zone, and date styles follow the user's current choices. The table of notes is the
 * one thing kept between calls.
 */
#include <VelloranForPhotos/editors/TagItemDisplay.h>

#include "DisplayText_p.h"

#include <VelloranForPhotos/kit/StringSearch.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>
#include <VelloranForPhotos/kit/UserChoices.h>
#include <VelloranForPhotos/kit/UserDefaultsKeys.h>
#include <VelloranForPhotos/kit/VlDateFormatter.h>

#include <quillet/RealNumber.h>
#include <quillet/TypedUserDefaults.h>

#include <ledgerine/values/TagwrightExtensions.h>
#include <ledgerine/values/TypedValue.h>

#include <tagwright/TagItem.h>

#include <foundation/NumberFormatter.h>
#include <foundation/TimeZone.h>

#include <cstdint>
#include <variant>

namespace velloran {

namespace {

using Style = foundation::DateFormatter::Style;

// The stored value as a number, when the item's converter reads it as one.
std::optional<double> numberValue(const tagwright::TagItem& item, std::string_view stringValue) {
    // Integers are widened to double, which is exact up to 2^53; above that, neighbours can merge,
    // as 9007199254740993 becomes 9007199254740992. numberString() does its own conversion and
    // keeps integers whole.
    auto typed = ledgerine::converter(item)->typedValueFromStringValue(stringValue);
    if (!typed) return std::nullopt;
    if (const auto* integer = std::get_if<std::int64_t>(&*typed)) return static_cast<double>(*integer);
    if (const auto* real = std::get_if<double>(&*typed)) return *real;
    return std::nullopt;
}

} // namespace

const std::unordered_map<tagwright::TagName, std::string>& notesTable() {
    // Built on the first call and kept until the program ends, so the localized note is looked up
    // once and does not follow a later change of language.
    static const std::unordered_map<tagwright::TagName, std::string> table = [] {
        const std::string note = localized("TagNotePlistItunMOVI");
        std::unordered_map<tagwright::TagName, std::string> entries;
        // The six tags share one note. The key is the tag's name, so notes() finds an entry for an
        // item that has the same name, whichever object it is.
        for (const auto* item :
             {&tagwright::TagItem::itemPLISTCast(), &tagwright::TagItem::itemPLISTCodirectors(),
              &tagwright::TagItem::itemPLISTDirectors(), &tagwright::TagItem::itemPLISTProducers(),
              &tagwright::TagItem::itemPLISTScreenwriters(), &tagwright::TagItem::itemPLISTStudio()})
            entries.emplace(item->tagName(), note);
        return entries;
    }();
    return table;
}

std::optional<std::string> notes(const tagwright::TagItem& item) {
    const auto& table = notesTable();
    auto found = table.find(item.tagName());
    if (found == table.end()) return std::nullopt;
    return found->second;
}

bool search(const tagwright::TagItem& item, std::span<const std::string> parts) {
    return searchItem(item, parts);
}

namespace {

// The base of the overload below and of prepareDateFormatting(). A half that is not wanted gets
// the style none; the other takes the style the user has chosen, read from the defaults on each
// call.
foundation::Ref<VlDateFormatter> dateFormatter(bool showsDate, bool showsTime) {
    namespace Keys = quillet::UserDefaultsKeys;
    const auto defaults = quillet::standardUserDefaults();
    auto formatter = foundation::make<VlDateFormatter>();
    formatter->setDateStyle(showsDate ? style(defaults.get(Keys::generalUserChoiceDateStyle()))
                                      : Style::none);
    formatter->setTimeStyle(showsTime ? style(defaults.get(Keys::generalUserChoiceTimeStyle()))
                                      : Style::none);
    return formatter;
}

} // namespace

// A date-time turns on both halves, a date or a time just its own. For a type that is none of
// these, both styles are none.
foundation::Ref<VlDateFormatter> dateFormatter(const tagwright::TagItem& item) {
    const auto type = item.type();
    return dateFormatter(type.isDateTime() || type.isDate(), type.isDateTime() || type.isTime());
}

// Formats the present moment in the three combinations that date and time tags use, then drops
// both text and formatters. What remains is whatever the libraries below keep from a first use.
void prepareDateFormatting() {
    // The first entry spells out std::pair because the list's element type is deduced from it; the
    // bare braces after it could not give one.
    for (auto [showsDate, showsTime] : {std::pair{true, true}, {true, false}, {false, true}})
        dateFormatter(showsDate, showsTime)->string(foundation::Date::now());
}

// Formats the date in the formatter's own time zone, since a plain Date carries no sign of having
// come without a zone. The overload for a ZonedDate handles that case.
std::optional<std::string> dateString(const tagwright::TagItem& item, std::optional<foundation::Date> date) {
    if (!date) return std::nullopt;
    return dateFormatter(item)->string(*date);
}

// A zoned date is shown as its instant in the formatter's own zone. A zoneless 14:30 was read as
// 14:30 GMT; in a formatter set two hours ahead it would show as 16:30, which the switch to GMT
// prevents.
std::string dateString(const tagwright::TagItem& item, const ledgerine::ZonedDate& date) {
    auto formatter = dateFormatter(item);
    // A zoneless date is read as a wall clock in GMT; showing it in GMT gives back what the tag holds.
    if (!date.zoneOffsetSeconds) formatter->setTimeZone(foundation::TimeZone::gmt());
    return formatter->string(date.date);
}

foundation::Ref<foundation::NumberFormatter> numberFormatter(const tagwright::TagItem& item) {
    const bool allowsFloats = item.type().allowsFloats();
    auto formatter = foundation::make<foundation::NumberFormatter>();
    // The style first: choosing it gives a formatter the style's own fraction digits.
    formatter->setNumberStyle(foundation::NumberFormatter::Style::decimal);
    // Decimal types show 2 to 8 fraction digits, so 1.5 appears with a second digit, as 1.50, and
    // a ninth digit is rounded away. Whole-number types show none.
    formatter->setMinimumFractionDigits(allowsFloats ? 2 : 0);
    formatter->setMaximumFractionDigits(allowsFloats ? 8 : 0);
    // The bounds serve more than typed text: IncrementStepper reads them back from the field's
    // formatter to limit its steps.
    formatter->setMinimum(item.type().minimumNumberValue());
    formatter->setMaximum(item.type().maximumNumberValue());
    return formatter;
}

std::optional<std::string> numberString(const tagwright::TagItem& item, std::string_view stringValue) {
    auto typed = ledgerine::converter(item)->typedValueFromStringValue(stringValue);
    if (!typed) return std::nullopt;
    auto formatter = numberFormatter(item);
    // The integer goes to the formatter as it is, without a detour through double, so large values
    // keep all their digits.
    if (const auto* integer = std::get_if<std::int64_t>(&*typed)) return formatter->string(*integer);
    if (const auto* real = std::get_if<double>(&*typed)) return formatter->string(*real);
    return std::nullopt;
}

std::string booleanTitle(const tagwright::TagItem& item, std::string_view stringValue) {
    auto yesTitle = localized("EditionViewTagValuePopUpYesTitle");
    auto noTitle = localized("EditionViewTagValuePopUpNoTitle");
    auto typed = ledgerine::typedValueFromStringValue(item, stringValue);
    const auto* flag = typed ? std::get_if<bool>(&*typed) : nullptr;
    // Just a value that converts to true gets the yes title. False, an unreadable string and a
    // value of another kind all get the no title, so this function has no absent result.
    return flag && *flag ? yesTitle : noTitle;
}

// Gives the localized name followed by the code in parentheses, or nothing when the string does
// not convert to a country.
std::optional<std::string> countryString(const tagwright::TagItem& item, std::string_view stringValue) {
    auto typed = ledgerine::typedValueFromStringValue(item, stringValue);
    const auto* country = typed ? std::get_if<ledgerine::CountryCode>(&*typed) : nullptr;
    if (!country) return std::nullopt;
    return country->localizedName() + " (" + country->code + ")";
}

std::optional<std::string> fractionString(const tagwright::TagItem& item, std::string_view stringValue) {
    auto value = numberValue(item, stringValue);
    if (!value) return std::nullopt;
    // The last argument is the tolerance of the approximation. The denominator is written in every
    // case, so a result of 2 over 1 reads "2 / 1".
    auto fraction = quillet::fraction(*value, 0.000001);
    return std::to_string(fraction.numerator) + " / " + std::to_string(fraction.denominator);
}

std::optional<std::vector<std::string>> keywords(const tagwright::TagItem& item,
                                                 std::string_view stringValue) {
    auto typed = ledgerine::converter(item)->typedValueFromStringValue(stringValue);
    if (!typed) return std::nullopt;
    // typed is local, so the list can be moved out instead of copied. That needs the pointer to be
    // non-const; through a const one, std::move would copy without a warning.
    if (auto* list = std::get_if<std::vector<std::string>>(&*typed)) return std::move(*list);
    return std::nullopt;
}

} // namespace velloran
