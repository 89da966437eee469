/*
 * Turns JSON values from interface files into geometry, strings, booleans and numbers, and looks
 * up a class's property entries by name. The converters check the shape first and throw
 * InterfaceValueError on a mismatch; interfaceValue in the header picks one by the setter's
 * parameter type.
 */
#include <appkit/PropertyTable.h>

namespace appkit {

namespace detail {

namespace {

// Reads exactly count numbers: a shorter or longer list fails as a non-number does. The shape text
// serves only the error message.
std::vector<double> numbers(const InterfaceJSON& json, std::size_t count, const char* shape) {
    if (!json.is_array() || json.size() != count) throw InterfaceValueError(std::string("expected ") + shape);
    std::vector<double> values;
    for (auto& element : json) {
        if (!element.is_number()) throw InterfaceValueError(std::string("expected ") + shape);
        values.push_back(element.get<double>());
    }
    return values;
}

} // namespace

graphics::Rect rectValue(const InterfaceJSON& json) {
    auto v = numbers(json, 4, "[x, y, width, height]");
    return {v[0], v[1], v[2], v[3]};
}

graphics::Size sizeValue(const InterfaceJSON& json) {
    auto v = numbers(json, 2, "[width, height]");
    return {v[0], v[1]};
}

graphics::Point pointValue(const InterfaceJSON& json) {
    auto v = numbers(json, 2, "[x, y]");
    return {v[0], v[1]};
}

graphics::EdgeInsets insetsValue(const InterfaceJSON& json) {
    auto v = numbers(json, 4, "[top, left, bottom, right]");
    return {v[0], v[1], v[2], v[3]};
}

std::string stringValue(const InterfaceJSON& json) {
    if (!json.is_string()) throw InterfaceValueError("expected a string");
    return json.get<std::string>();
}

// Strict: 0, 1 and "true" are refused.
bool boolValue(const InterfaceJSON& json) {
    if (!json.is_boolean()) throw InterfaceValueError("expected true or false");
    return json.get<bool>();
}

double numberValue(const InterfaceJSON& json) {
    if (!json.is_number()) throw InterfaceValueError("expected a number");
    return json.get<double>();
}

// An empty list is accepted; one element that is not a string rejects the whole list.
std::vector<std::string> stringsValue(const InterfaceJSON& json) {
    if (!json.is_array()) throw InterfaceValueError("expected a list of strings");
    std::vector<std::string> values;
    for (auto& element : json)
        values.push_back(stringValue(element));
    return values;
}

} // namespace detail

// Matches the exact name and returns the first of any duplicates, or null. The pointer goes into
// the table's vector, so a later add may invalidate it.
const PropertyTable::Entry* PropertyTable::find(std::string_view name) const {
    for (auto& entry : m_entries) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

} // namespace appkit
