/*
 * Moves text, flags and finite numbers between typed settings and the defaults store, where
 * decoding to none makes TypedUserDefaults::get fall back to the key's default and encoding none
 * removes the entry.
 */
#include <quillet/UserDefaultsCoders.h>

#include <cmath>

namespace quillet {

std::optional<std::string> StringUDC::decode(const foundation::UserDefaults& defaults, std::string_view key) {
    return defaults.string(key);
}

void StringUDC::encode(const std::optional<Value>& value, foundation::UserDefaults& defaults,
                       std::string_view key) {
    if (!value)
        defaults.removeObject(key);
    else
        defaults.set(key, *value);
}

// The optional keeps a stored false apart from a missing value, so a key whose default is true can
// still read false.
std::optional<bool> BoolUDC::decode(const foundation::UserDefaults& defaults, std::string_view key) {
    return defaults.boolValue(key);
}

void BoolUDC::encode(const std::optional<Value>& value, foundation::UserDefaults& defaults,
                     std::string_view key) {
    if (!value)
        defaults.removeObject(key);
    else
        defaults.set(key, *value);
}

std::optional<double> CGFloatUDC::decode(const foundation::UserDefaults& defaults, std::string_view key) {
    auto number = defaults.doubleValue(key);
    // Checked on reading as well, since encode's own check covers only values written through this
    // coder.
    if (!number || !std::isfinite(*number)) return std::nullopt;
    return number;
}

void CGFloatUDC::encode(const std::optional<Value>& value, foundation::UserDefaults& defaults,
                        std::string_view key) {
    if (!value || !std::isfinite(*value))
        defaults.removeObject(key);
    else
        defaults.set(key, *value);
}

} // namespace quillet
