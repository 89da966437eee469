#include <appkit/TableCell.h>

#include <cstdint>
#include <sstream>

namespace appkit {

std::string TableCell::stringValue() const {
    if (auto text = std::any_cast<std::string>(&m_objectValue)) return *text;
    if (auto number = std::any_cast<std::int64_t>(&m_objectValue)) return std::to_string(*number);
    if (auto number = std::any_cast<int>(&m_objectValue)) return std::to_string(*number);
    if (auto number = std::any_cast<double>(&m_objectValue)) {
        std::ostringstream out;
        out << *number;
        return out.str();
    }
    return {};
}

} // namespace appkit
