/*
 * Turns a result's value into text by testing the variant's types in turn. The list is taken last
 * without a test, so a new alternative needs its own test before it.
 */
#include <marquetry/MetadataResult.h>

#include <foundation/Joined.h>

#include <sstream>

namespace marquetry {

std::string description(const MetadataResult::Value& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* integer = std::get_if<std::int64_t>(&value)) return std::to_string(*integer);
    if (const auto* real = std::get_if<double>(&value)) {
        std::ostringstream stream;
        // Fifteen significant digits print 0.1 as "0.1" and 7.0 as "7".
        stream.precision(15);
        stream << *real;
        return stream.str();
    }
    if (const auto* flag = std::get_if<bool>(&value)) return *flag ? "true" : "false";
    return foundation::joined(std::get<std::vector<std::string>>(value), ", ");
}

} // namespace marquetry
