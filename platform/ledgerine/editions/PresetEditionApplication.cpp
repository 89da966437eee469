/*
 * Turns one edition and one tag's current value into an outcome, without writing to a file. The
 * constructor prepares a regular expression or records why it cannot; apply then turns away a
 * missing item or a recorded error and hands over to the method for the edition's kind. Copies and
 * custom values share inserted, while case changes, trimming and searches share transformed.
 * Nearly every computed value passes through changedTo, which reports an equal result as
 * unchanged. The prepared state is only read after construction, so one object serves target after
 * target.
 */
#include <ledgerine/editions/PresetEditionApplication.h>

#include <ledgerine/values/TagwrightExtensions.h>
#include <ledgerine/values/ValueConverters.h>

#include <foundation/Error.h>
#include <foundation/Text.h>

#include <tagwright/TagItem.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace ledgerine {

namespace {

using Action = PresetEdition::UseCustomActionSettings::Action;
using Insertion = PresetEdition::Insertion;
using OutcomeKind = PresetEditionOutcome::Kind;

// This and the two predicates below dereference the target's item, so they rely on apply having
// refused a null one.
bool isTextTag(const tagwright::TagItem& item) {
    return item.type() == tagwright::TagType::string;
}

bool isBinaryTag(const tagwright::TagItem& item) {
    return item.type() == tagwright::TagType::base64Image || item.type() == tagwright::TagType::binary;
}

bool isDateTag(const tagwright::TagItem& item) {
    const tagwright::TagType type = item.type();
    return type.isDate() || type.isTime() || type.isDateTime();
}

// Why a text action cannot touch the target; none when it can.
std::optional<std::string> textActionRefusal(const PresetEditionTarget& target) {
    // The value is checked as well as the type: a string tag that holds "base64:AAAA" would pass
    // the type test below, and a case change would corrupt its data.
    if (isBinaryTag(*target.item) || (target.value && isBinaryValue(*target.value)))
        return "a text action does not apply to binary data";
    if (!isTextTag(*target.item)) return "a text action applies only to text tags";
    return std::nullopt;
}

// The value with the change made to the text, or to each element of a list.
std::string transformed(const PresetEditionTarget& target,
                        const std::function<std::string(std::string_view)>& change) {
    // The value is dereferenced here without a check, so callers return early when the target has
    // none.
    if (!target.isList) return change(*target.value);
    std::vector<std::string> elements = ListValueConverter::elements(*target.value);
    for (std::string& element : elements)
        element = change(element);
    return ListValueConverter::joinedString(elements);
}

// An absent value equals no string, not even an empty one. Setting "" on a tag without a value is
// therefore a new value, while setting "Ann" over "Ann" is unchanged.
PresetEditionOutcome changedTo(const PresetEditionTarget& target, std::string value) {
    if (target.value == value) return PresetEditionOutcome::unchanged();
    return PresetEditionOutcome::newValue(std::move(value));
}

// The value as the target stores it; none when the target's converter does not read it.
std::optional<std::string> storedForm(const PresetEditionTarget& target, std::string_view value) {
    if (target.isList) return ListValueConverter::joinedString(ListValueConverter::elements(value));
    // The round trip through the typed value brings the text into the converter's own form, so
    // changedTo compares like with like.
    return stringValueFromTypedValue(*target.item, typedValueFromStringValue(*target.item, value));
}

// Shared end of copies and custom values. The addition must not be binary here: both callers deal
// with binary data first.
PresetEditionOutcome inserted(const PresetEditionTarget& target, Insertion insertion,
                              const std::string& addition) {
    // Replace does not depend on the old value and is open to tags that are not text, so it skips
    // the text refusal and asks only that the addition converts.
    if (insertion == Insertion::replace) {
        const std::optional<std::string> stored = storedForm(target, addition);
        if (!stored) return PresetEditionOutcome::refused("\"" + addition + "\" is no value of this tag");
        return changedTo(target, *stored);
    }
    if (auto refusal = textActionRefusal(target)) return PresetEditionOutcome::refused(*refusal);
    // With no current value, prepend and append both start from an empty text.
    const std::string current = target.value.value_or(std::string());
    if (target.isList) {
        std::vector<std::string> elements = ListValueConverter::elements(current);
        std::vector<std::string> added = ListValueConverter::elements(addition);
        // The added elements go in as a block and keep their order: prepending a, b to a list of c
        // gives a, b, c.
        elements.insert(insertion == Insertion::prepend ? elements.begin() : elements.end(), added.begin(),
                        added.end());
        return changedTo(target, ListValueConverter::joinedString(elements));
    }
    return changedTo(target, insertion == Insertion::prepend ? addition + current : current + addition);
}

// The scan moves over the original text and not the result, so a replacement that contains the
// search text is not searched again. For "a-b-c" with "-" replaced by "--", matches at 1 and 3
// move from to 2 and then 4, the tail "c" is added, and the result is "a--b--c".
std::string replacedAll(std::string_view text, std::string_view search, std::string_view replacement,
                        foundation::CompareOptions options) {
    std::string result;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::optional<foundation::Range> found = foundation::Text::range(text, search, options, from);
        // An empty match would leave from where it is and loop forever.
        if (!found || found->length == 0) break;
        result.append(text.substr(from, found->location - from));
        result.append(replacement);
        // The end comes from the match found, since with folds its length can differ from that of
        // the search text.
        from = found->end();
    }
    if (from < text.size()) result.append(text.substr(from));
    return result;
}

} // namespace

// Looks only at the prefix, with exact case; what follows it is not decoded or checked.
bool isBinaryValue(std::string_view value) {
    return value.starts_with("base64:");
}

// At most one of m_expression and m_error is set afterwards. Both stay empty for a plain or empty
// search and for the other kinds of edition.
PreparedPresetEdition::PreparedPresetEdition(PresetEdition edition) : m_edition(std::move(edition)) {
    const auto* search = m_edition.searchAndReplaceSettings();
    if (!search || !search->regex || search->search.empty()) return;
    try {
        m_expression = std::make_unique<foundation::RegularExpression>(
            search->search, search->ignoreCase ? foundation::RegularExpression::caseInsensitive
                                               : foundation::RegularExpression::none);
    } catch (const foundation::Error& error) {
        m_error = "the search pattern \"" + search->search + "\" is not valid (" + error.description() + ")";
        return;
    }
    // A template the engine cannot use would leave every value as it is, or delete the matches, unseen.
    try {
        m_expression->checkReplacementTemplate(search->value);
    } catch (const foundation::Error& error) {
        // Dropped so that an edition with an error keeps no usable expression.
        m_expression.reset();
        m_error = error.context();
    }
}

PreparedPresetEdition::~PreparedPresetEdition() = default;
// Moving hands over the compiled expression; its unique owner rules out copying.
PreparedPresetEdition::PreparedPresetEdition(PreparedPresetEdition&&) noexcept = default;
PreparedPresetEdition& PreparedPresetEdition::operator=(PreparedPresetEdition&&) noexcept = default;

PresetEditionOutcome PreparedPresetEdition::apply(const PresetEditionTarget& target,
                                                  const std::optional<std::string>& copied) const {
    if (!target.item) return PresetEditionOutcome::refused("the tag is not in the catalogue");
    // This must come before the search: with no expression, applySearch would take its plain
    // branch and look for the faulty pattern as literal text.
    if (m_error) return PresetEditionOutcome::refused(*m_error);
    switch (m_edition.kind()) {
    case PresetEdition::Kind::keep:
        return PresetEditionOutcome::unchanged();
    case PresetEdition::Kind::customAction:
        return applyCustomAction(target);
    case PresetEdition::Kind::copyTagValue:
        return applyCopy(target, copied);
    case PresetEdition::Kind::customValue:
        return applyCustomValue(target);
    case PresetEdition::Kind::searchAndReplace:
        return applySearch(target);
    }
    // Reached only by a kind outside the enumeration, as each case above returns.
    return PresetEditionOutcome::unchanged();
}

PresetEditionOutcome PreparedPresetEdition::applyCustomAction(const PresetEditionTarget& target) const {
    // The settings pointer is not null here because apply chose this method by kind; the other
    // apply methods rely on the same.
    const Action action = m_edition.customActionSettings()->action;
    switch (action) {
    case Action::removeCurrentValue:
        // Clear and restore carry no text and are given without looking at the current value or
        // the tag's type.
        return {OutcomeKind::clear, {}, {}};
    case Action::restoreOriginalValue:
        return {OutcomeKind::restore, {}, {}};
    case Action::sortAscending:
    case Action::sortDescending: {
        // Sorting asks for a list but not for a text tag, so it is settled before the text refusal
        // below and a list of numbers can be sorted too.
        if (!target.value || !target.isList) return PresetEditionOutcome::unchanged();
        if (isBinaryValue(*target.value)) return PresetEditionOutcome::refused("binary data has no elements");
        std::vector<std::string> elements = ListValueConverter::elements(*target.value);
        const foundation::Locale locale = foundation::Locale::current();
        std::stable_sort(elements.begin(), elements.end(), [&](const std::string& a, const std::string& b) {
            // Descending swaps the arguments instead of negating the result. Equal elements then
            // compare as false both ways, as stable_sort requires, and keep their order. For "10"
            // and "2", ascending gives "2", "10" and descending gives "10", "2".
            const auto order = action == Action::sortAscending
                                   ? foundation::Text::localizedStandardCompare(a, b, locale)
                                   : foundation::Text::localizedStandardCompare(b, a, locale);
            return order == foundation::ComparisonResult::orderedAscending;
        });
        return changedTo(target, ListValueConverter::joinedString(elements));
    }
    case Action::lowercase:
    case Action::uppercase:
    case Action::capitalize:
    case Action::trimWhitespaces:
        break;
    }
    // The refusal precedes the check for a value, so a tag that is not text is refused even when
    // it is empty.
    if (auto refusal = textActionRefusal(target)) return PresetEditionOutcome::refused(*refusal);
    if (!target.value) return PresetEditionOutcome::unchanged();
    return changedTo(target, transformed(target, [action](std::string_view text) {
                         switch (action) {
                         case Action::lowercase:
                             return foundation::Text::lowercased(text);
                         case Action::uppercase:
                             return foundation::Text::uppercased(text);
                         case Action::capitalize:
                             return foundation::Text::capitalized(text);
                         // Only trimWhitespaces gets here; the switch above has returned for the
                         // actions not named in this one.
                         default:
                             return foundation::Text::trimmingWhitespace(text);
                         }
                     }));
}

PresetEditionOutcome PreparedPresetEdition::applyCopy(const PresetEditionTarget& target,
                                                      const std::optional<std::string>& copied) const {
    if (!copied) return PresetEditionOutcome::unchanged();
    const auto* settings = m_edition.copyTagValueSettings();
    // If either side is binary, both must be and the insertion must be replace. The copied data is
    // then passed on as it stands, without the conversion that inserted makes.
    if (isBinaryValue(*copied) || isBinaryTag(*target.item)) {
        if (!isBinaryValue(*copied) || !isBinaryTag(*target.item) ||
            settings->insertion != Insertion::replace)
            return PresetEditionOutcome::refused("binary data is only copied over binary data");
        return changedTo(target, *copied);
    }
    return inserted(target, settings->insertion, *copied);
}

PresetEditionOutcome PreparedPresetEdition::applyCustomValue(const PresetEditionTarget& target) const {
    const auto* settings = m_edition.customValueSettings();
    // A date tag is settled before the insertion is looked at, so prepend and append make no
    // difference to it. The outcome carries the parsed edit and leaves its text empty.
    if (isDateTag(*target.item)) {
        std::optional<DateEdition> date = DateEdition::fromDescription(settings->value);
        if (!date) return PresetEditionOutcome::refused("a date tag takes a date edit, not a text");
        return {OutcomeKind::dateEdition, {}, std::move(date)};
    }
    if (isBinaryTag(*target.item) || isBinaryValue(settings->value))
        return PresetEditionOutcome::refused("a custom value is never binary data");
    return inserted(target, settings->insertion, settings->value);
}

PresetEditionOutcome PreparedPresetEdition::applySearch(const PresetEditionTarget& target) const {
    const auto* settings = m_edition.searchAndReplaceSettings();
    if (auto refusal = textActionRefusal(target)) return PresetEditionOutcome::refused(*refusal);
    // An empty search returns here, which is why the constructor need not compile one.
    if (!target.value || settings->search.empty()) return PresetEditionOutcome::unchanged();
    if (m_expression) {
        bool timedOut = false;
        std::string result = transformed(target, [&](std::string_view text) {
            std::string replaced = m_expression->replacingMatches(text, settings->value);
            // The flag tells only of the latest operation, so it is gathered after each element.
            // Otherwise a list whose first element timed out and whose last did not would be
            // stored half replaced.
            timedOut = timedOut || foundation::RegularExpression::lastOperationTimedOut();
            return replaced;
        });
        // The whole value is refused, including elements that were finished in time.
        if (timedOut) return PresetEditionOutcome::refused("the search ran out of time");
        return changedTo(target, std::move(result));
    }
    foundation::CompareOptions options = foundation::CompareOptions::none;
    if (settings->ignoreCase) options = options | foundation::CompareOptions::caseInsensitive;
    if (settings->ignoreDiacritics) options = options | foundation::CompareOptions::diacriticInsensitive;
    if (settings->ignoreWidth) options = options | foundation::CompareOptions::widthInsensitive;
    return changedTo(target, transformed(target, [&](std::string_view text) {
                         return replacedAll(text, settings->search, settings->value, options);
                     }));
}

} // namespace ledgerine
