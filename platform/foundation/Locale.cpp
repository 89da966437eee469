#include <foundation/Locale.h>

#include <cctype>
#include <cstdlib>
#include <mutex>

namespace foundation {

namespace {

std::mutex& pinMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<Locale>& pinned() {
    static std::optional<Locale> locale;
    return locale;
}

std::optional<Locale> fromPosixName(const char* value) {
    if (!value || !*value) return std::nullopt;
    std::string name(value);
    name = name.substr(0, name.find_first_of(".@"));
    if (name == "C" || name == "POSIX") return Locale::posix();
    if (name.empty()) return std::nullopt;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return std::nullopt;
    return Locale(name);
}

} // namespace

Locale Locale::current() {
    {
        std::lock_guard lock(pinMutex());
        if (pinned()) return *pinned();
    }
    for (const char* variable : {"VL_LOCALE", "LC_ALL", "LC_MESSAGES", "LANG"})
        if (auto locale = fromPosixName(std::getenv(variable))) return *locale;
    return Locale("en_US");
}

void Locale::setCurrent(std::optional<Locale> locale) {
    std::lock_guard lock(pinMutex());
    pinned() = std::move(locale);
}

std::string Locale::languageCode() const {
    return identifier.substr(0, identifier.find_first_of("_-"));
}

} // namespace foundation
