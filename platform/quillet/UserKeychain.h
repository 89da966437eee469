#pragma once

#include <functional>
#include <string>
#include <utility>

// Names of the user's keychain items; applications declare theirs in this namespace, as functions that
// give a key made once on first use. A key holds the item's label only: the secret itself stays in the
// keychain and is never copied into settings or logs.
namespace quillet::UserKeychain {

class Key {
public:
    explicit Key(std::string label) : m_label(std::move(label)) {}
    const std::string& label() const { return m_label; }
    bool operator==(const Key&) const = default;

private:
    std::string m_label;
};

} // namespace quillet::UserKeychain

template <> struct std::hash<quillet::UserKeychain::Key> {
    std::size_t operator()(const quillet::UserKeychain::Key& key) const noexcept {
        return std::hash<std::string>()(key.label());
    }
};
