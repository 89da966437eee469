#pragma once

#include <ledgerine/tables/TagValueTableRowValue.h>

#include <string>
#include <variant>

namespace ledgerine {

// One row of a tag value table: a section header with its title, or one tag's value row.
class TagValueTableEntry {
public:
    static TagValueTableEntry section(std::string title) {
        return TagValueTableEntry(Value(std::move(title)));
    }
    static TagValueTableEntry row(TagValueTableRowValue rowValue) {
        return TagValueTableEntry(Value(std::move(rowValue)));
    }

    bool isSection() const { return std::holds_alternative<std::string>(m_value); }
    bool isRow() const { return std::holds_alternative<TagValueTableRowValue>(m_value); }
    // The payload of the case; nullptr for the other case.
    const std::string* sectionTitle() const { return std::get_if<std::string>(&m_value); }
    const TagValueTableRowValue* rowValue() const { return std::get_if<TagValueTableRowValue>(&m_value); }
    TagValueTableRowValue* rowValue() { return std::get_if<TagValueTableRowValue>(&m_value); }

private:
    using Value = std::variant<std::string, TagValueTableRowValue>;
    explicit TagValueTableEntry(Value value) : m_value(std::move(value)) {}
    Value m_value;
};

} // namespace ledgerine
