#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// A strings table in the classic text form:
//     /* comment */  // comment
//     "Key" = "Value with \"quotes\", a backslash \\ and a line end \n";
// Escapes: \" \\ \n \t \r \' and \Uxxxx (four hex digits). An entry that does not parse is skipped up to
// the next ';' or line end and reported as a warning with its line number; the rest of the table still
// loads. A later entry with the same key wins.
class StringsTable {
public:
    using Entries = std::map<std::string, std::string, std::less<>>;

    static StringsTable parse(std::string_view text);

    std::optional<std::string> lookup(std::string_view key) const;
    const Entries& entries() const { return m_entries; }
    // "line N: <reason>" for each skipped entry.
    const std::vector<std::string>& warnings() const { return m_warnings; }

private:
    Entries m_entries;
    std::vector<std::string> m_warnings;
};

} // namespace foundation
