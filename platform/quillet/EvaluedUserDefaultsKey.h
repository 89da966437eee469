#pragma once

#include <functional>
#include <string>
#include <utility>

namespace quillet {

// A typed settings key: its key string, the coder that turns its value into a stored value and back, and
// a default made on demand. Keys are made once and shared for the run, so they are neither copied nor
// moved; callers hold them by reference.
//
// A coder is a type with a `Value` and two static operations:
//     static std::optional<Value> decode(const foundation::UserDefaults&, std::string_view key);
//     static void encode(const std::optional<Value>&, foundation::UserDefaults&, std::string_view key);
// decode answers none for a missing or undecodable value; encoding none removes the stored value.
template <class Coder> class EvaluedUserDefaultsKey {
public:
    using Value = typename Coder::Value;

    EvaluedUserDefaultsKey(std::string name, std::function<Value()> value)
        : m_name(std::move(name)), m_value(std::move(value)) {}
    EvaluedUserDefaultsKey(const EvaluedUserDefaultsKey&) = delete;
    EvaluedUserDefaultsKey& operator=(const EvaluedUserDefaultsKey&) = delete;

    const std::string& name() const { return m_name; }
    Value defaultValue() const { return m_value(); }

private:
    std::string m_name;
    std::function<Value()> m_value;
};

} // namespace quillet
