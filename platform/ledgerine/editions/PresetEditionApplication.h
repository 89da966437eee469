#pragma once

#include <ledgerine/editions/DateEdition.h>
#include <ledgerine/editions/PresetEdition.h>

#include <foundation/RegularExpression.h>

#include <memory>
#include <optional>
#include <string>

namespace tagwright {
class TagItem;
}

namespace ledgerine {

// One tag of one file as an edition sees it: its catalogue item, its stored value (none when it holds
// none) and whether it is a list (from the file's read, or the catalogue when the file gave no answer).
struct PresetEditionTarget {
    const tagwright::TagItem* item{nullptr};
    std::optional<std::string> value;
    bool isList{false};
};

// What applying an edition to one tag comes to.
struct PresetEditionOutcome {
    enum class Kind { unchanged, value, restore, clear, dateEdition, refused };

    Kind kind{Kind::unchanged};
    // The new stored value, or why the edition was refused.
    std::string text;
    // For dateEdition: the edit the tag's date takes (through editDate).
    std::optional<DateEdition> dateEdition;

    static PresetEditionOutcome unchanged() { return {}; }
    static PresetEditionOutcome newValue(std::string value) { return {Kind::value, std::move(value), {}}; }
    static PresetEditionOutcome refused(std::string reason) { return {Kind::refused, std::move(reason), {}}; }

    bool operator==(const PresetEditionOutcome&) const = default;
};

// An edition made ready once for every file it is applied to (a search pattern compiled once), and what
// it makes of a tag's value. The meanings:
//
// - keep changes nothing.
// - Custom actions: remove clears the tag, restore brings back the value as read. Lowercase, uppercase,
//   capitalize and trim act on the text, or on each element of a list; the two sorts order a list's
//   elements as people read them (numbers by value, "2" before "10") and leave a single value alone.
// - Copy another tag of the same file: `copied` is that tag's stored (raw) or shown (pretty) value, as
//   the settings ask. An absent source leaves the target as it was. Replace sets the copied value, which
//   must be one the target's converter reads; prepend and append join it to the text without a separator,
//   or add it as elements of a list (the elements of a copied list).
// - Custom value: on a date tag the value is a date edition's description, applied by editDate and never
//   written as text; on any other tag replace sets it (it must convert) and prepend and append join it as
//   for a copy.
// - Search and replace: in the text or in each element of a list, every occurrence is replaced. A plain
//   search finds the text with the folds asked for (case, diacritics, character width); a regular
//   expression (ICU syntax, case folding as asked; the other two folds do not apply to it) is replaced by
//   its template ("$1" names a group) and runs against a time limit. An empty search changes nothing.
//
// Guards, whatever the interface let through, since presets and pasteboards come from outside: the text
// actions (case, trim, search and replace, prepend and append) apply only to text tags and never to binary
// data ("base64:" values); binary data is copied only by replace into a binary tag; a pattern that does
// not compile refuses the whole edition (error()); a search that runs out of time refuses that value.
class PreparedPresetEdition {
public:
    explicit PreparedPresetEdition(PresetEdition edition);
    ~PreparedPresetEdition();
    PreparedPresetEdition(PreparedPresetEdition&&) noexcept;
    PreparedPresetEdition& operator=(PreparedPresetEdition&&) noexcept;

    const PresetEdition& edition() const { return m_edition; }
    // Why the edition cannot be applied at all; none when it can.
    const std::optional<std::string>& error() const { return m_error; }

    PresetEditionOutcome apply(const PresetEditionTarget& target,
                               const std::optional<std::string>& copied = std::nullopt) const;

private:
    PresetEditionOutcome applyCustomAction(const PresetEditionTarget& target) const;
    PresetEditionOutcome applyCopy(const PresetEditionTarget& target,
                                   const std::optional<std::string>& copied) const;
    PresetEditionOutcome applyCustomValue(const PresetEditionTarget& target) const;
    PresetEditionOutcome applySearch(const PresetEditionTarget& target) const;

    PresetEdition m_edition;
    std::optional<std::string> m_error;
    std::unique_ptr<foundation::RegularExpression> m_expression;
};

// Whether a stored value is binary data as the engine gives it.
bool isBinaryValue(std::string_view value);

} // namespace ledgerine
