/*
 * Stores settings as one JSON object per suite, cached by name and saved to a file on each change.
 * Reads look in the values that were set, then in the registered defaults, which are never written
 * out. openSuite() creates the object, whose constructor loads the file; afterwards the setters
 * change m_values under m_mutex and call writeLocked(). A change that could not be saved stays in
 * memory, marked by m_dirty, for a later write or synchronize() to retry. A separate mutex guards
 * the cache of suites.
 */
#include <foundation/UserDefaults.h>

#include <foundation/AppFolders.h>
#include <foundation/Error.h>
#include <foundation/FileManager.h>
#include <foundation/JSONValue.h>
#include <foundation/Log.h>

#include <map>

namespace foundation {

namespace {

// One value may take up to kMaxValueSize: a file with a larger one still reads, without it, up to the
// size of four such values.
constexpr std::size_t kMaxValueSize = 16 * 1024 * 1024;
constexpr std::size_t kMaxFileSize = 4 * kMaxValueSize;
// JSON has no type for bytes or dates, so each is stored as an object with one of these as its
// only key.
constexpr const char* kDataKey = "$data";
constexpr const char* kDateKey = "$date";

std::mutex& cacheMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, Ref<UserDefaults>, std::less<>>& cache() {
    static std::map<std::string, Ref<UserDefaults>, std::less<>> suites;
    return suites;
}

// A suite name becomes a file name: no separators, no hidden or dot names, no control characters.
bool isValidSuiteName(std::string_view name) {
    if (name.empty() || name.size() > 200 || name.front() == '.') return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    return true;
}

// The lock is held from lookup to insertion, so two threads asking for the same name get the same
// object and the file is loaded once. When the folder cannot be made, the path stays empty: the
// suite then lives in memory, and is cached like any other. Without the fallback the failure is
// not cached, and the next call tries again.
Ref<UserDefaults> openSuite(std::string_view name, bool fallBackToMemory) {
    std::lock_guard lock(cacheMutex());
    if (auto it = cache().find(name); it != cache().end()) return it->second;
    std::string path;
    try {
        path = AppFolders::createdSettingsFolder() + "/" + std::string(name) + ".json";
    } catch (const Error& error) {
        Log::warning("Settings suite \"" + std::string(name) + "\" cannot be opened: " + error.description());
        if (!fallBackToMemory) return nullptr;
    }
    auto defaults = make<UserDefaults>(std::string(name), path);
    cache().emplace(std::string(name), defaults);
    return defaults;
}

// The size must be exactly 1, so a dictionary that happens to hold "$data" beside other keys is
// still read as a dictionary.
bool isTagged(const nlohmann::json& value, const char* tag) {
    return value.is_object() && value.size() == 1 && value.contains(tag);
}

} // namespace

UserDefaults::UserDefaults(std::string name, std::string path)
    : m_name(std::move(name)), m_path(std::move(path)) {
    load();
}

Ref<UserDefaults> UserDefaults::standard() {
    return openSuite(standardSuiteName, true);
}

Ref<UserDefaults> UserDefaults::suite(std::string_view name) {
    if (!isValidSuiteName(name)) {
        Log::warning("Settings suite name is not valid: \"" + std::string(name) + "\"");
        return nullptr;
    }
    // The standard suite gets the memory fallback here too, so it does not matter which of the two
    // functions opens it first.
    return openSuite(name, name == standardSuiteName);
}

void UserDefaults::resetForTesting() {
    std::lock_guard lock(cacheMutex());
    // Drops just the cache's references; a caller that still holds a suite keeps using the old
    // object, while the next request loads a new one from disk.
    cache().clear();
}

// Called from the constructor, before another thread can see the object, and so takes no lock.
void UserDefaults::load() {
    if (m_path.empty()) return;
    try {
        auto value = JSONValue::parse(FileManager::contents(m_path, kMaxFileSize));
        if (!value.is_object()) throw Error(Error::Code::corruptData, "not a JSON object");
        // Settings have no error path: a value over its limit is dropped alone, and every other key kept.
        for (auto it = value.begin(); it != value.end();) {
            if (JSONValue::serialize(it.value(), false).size() <= kMaxValueSize) {
                ++it;
                continue;
            }
            Log::warning("Settings file " + m_path + ": the value of \"" + it.key() + "\" is larger than " +
                         std::to_string(kMaxValueSize) + " bytes, and reads as unset");
            // erase() returns the iterator to the next entry, so the loop does not advance again.
            it = value.erase(it);
        }
        // Assigned only after every check has passed, so a failed load leaves no partial values
        // behind.
        m_values = std::move(value);
    } catch (const Error& error) {
        // A missing file is the normal first start and sets neither flag, so the first change
        // creates it.
        if (error.code() == Error::Code::fileNotFound) return;
        // Only a file whose content is bad is set aside; one that could not be opened (permissions, a
        // folder in its place) may be perfectly good, and is neither moved nor written over.
        bool badContent =
            error.code() == Error::Code::corruptData || error.code() == Error::Code::fileTooLarge;
        Log::warning("Settings file " + m_path + " is unreadable and reads as empty: " + error.description() +
                     (badContent ? "" : "; it is left as it is and not saved over"));
        (badContent ? m_fileIsBad : m_fileIsUnopenable) = true;
    }
}

void UserDefaults::registerDefaults(const nlohmann::json& defaults) {
    if (!defaults.is_object()) return;
    std::lock_guard lock(m_mutex);
    // Merges key by key: a later registration replaces the same key and keeps the others.
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        m_registered[it.key()] = it.value();
}

// Returns a copy, so the caller can use it after the lock is released. A set value hides the
// registered default even when its type is wrong: a string stored over an integer default makes
// integer() return none, not the default.
std::optional<nlohmann::json> UserDefaults::lookup(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    if (auto it = m_values.find(key); it != m_values.end()) return *it;
    if (auto it = m_registered.find(key); it != m_registered.end()) return *it;
    return std::nullopt;
}

std::optional<nlohmann::json> UserDefaults::object(std::string_view key) const {
    return lookup(key);
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
    auto value = lookup(key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::optional<bool> UserDefaults::boolValue(std::string_view key) const {
    auto value = lookup(key);
    if (!value || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

std::optional<std::int64_t> UserDefaults::integer(std::string_view key) const {
    auto value = lookup(key);
    if (!value || !value->is_number_integer()) return std::nullopt;
    // Such a number, 9223372036854775808 for example, does not fit the signed result and would
    // come out negative.
    if (value->is_number_unsigned() && value->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
        return std::nullopt;
    return value->get<std::int64_t>();
}

std::optional<double> UserDefaults::doubleValue(std::string_view key) const {
    auto value = lookup(key);
    // Accepts integers too, so a stored 3 reads as 3.0; integer() does not accept a stored 3.0.
    if (!value || !value->is_number()) return std::nullopt;
    return value->get<double>();
}

std::optional<Data> UserDefaults::data(std::string_view key) const {
    auto value = lookup(key);
    if (!value || !isTagged(*value, kDataKey) || !(*value)[kDataKey].is_string()) return std::nullopt;
    return base64Decoded((*value)[kDataKey].get<std::string>());
}

std::optional<Date> UserDefaults::date(std::string_view key) const {
    auto value = lookup(key);
    if (!value || !isTagged(*value, kDateKey) || !(*value)[kDateKey].is_number()) return std::nullopt;
    return Date{(*value)[kDateKey].get<double>()};
}

std::optional<nlohmann::json> UserDefaults::array(std::string_view key) const {
    auto value = lookup(key);
    if (!value || !value->is_array()) return std::nullopt;
    return value;
}

std::optional<nlohmann::json> UserDefaults::dictionary(std::string_view key) const {
    auto value = lookup(key);
    // Encoded bytes and dates are objects in the JSON but not dictionaries to the caller.
    if (!value || !value->is_object() || isTagged(*value, kDataKey) || isTagged(*value, kDateKey))
        return std::nullopt;
    return value;
}

nlohmann::json UserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(m_mutex);
    // Starts from the defaults and overlays the set values, giving the same precedence as
    // lookup().
    nlohmann::json all = m_registered;
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        all[it.key()] = it.value();
    return all;
}

nlohmann::json UserDefaults::encodeData(const Data& data) {
    // The nested braces make an object with one key, the shape isTagged() looks for.
    return {{kDataKey, base64Encoded(data)}};
}

nlohmann::json UserDefaults::encodeDate(Date date) {
    return {{kDateKey, date.timeIntervalSinceReferenceDate}};
}

void UserDefaults::set(std::string_view key, const Data& value) {
    set(key, encodeData(value));
}

void UserDefaults::set(std::string_view key, Date value) {
    set(key, encodeDate(value));
}

void UserDefaults::set(std::string_view key, const nlohmann::json& value) {
    std::lock_guard lock(m_mutex);
    // Null means removal, so the key falls back to its registered default.
    if (value.is_null())
        m_values.erase(std::string(key));
    else
        m_values[std::string(key)] = value;
    // Set before the write, which clears it on success; after a failure it stays set.
    m_dirty = true;
    writeLocked();
}

void UserDefaults::removeObject(std::string_view key) {
    std::lock_guard lock(m_mutex);
    // Removing an absent key costs no write, unless an earlier change is still unsaved.
    if (m_values.erase(std::string(key)) == 0 && !m_dirty) return;
    m_dirty = true;
    writeLocked();
}

bool UserDefaults::synchronize() {
    std::lock_guard lock(m_mutex);
    // True when nothing is pending or the write succeeds. A memory suite has nowhere to write, so
    // it returns false once something was set.
    return !m_dirty || writeLocked();
}

void UserDefaults::moveBadFileAsideLocked() {
    Log::warning("Unreadable settings file kept as " + FileManager::moveAside(m_path));
}

// The caller must hold m_mutex. Writes the whole suite, not just the changed key, and reports
// failure by its result and a log line instead of an exception.
bool UserDefaults::writeLocked() {
    if (m_path.empty()) return false;
    if (m_fileIsUnopenable) {
        Log::warning("Settings suite \"" + m_name + "\" was not saved: its file could not be read");
        return false;
    }
    try {
        // The bad file is moved away before the new one takes its path, or its content would be
        // lost. The flag is cleared after the move, so an Error thrown by it leaves the flag set
        // for the next attempt.
        if (m_fileIsBad && FileManager::fileExists(m_path)) moveBadFileAsideLocked();
        m_fileIsBad = false;
        FileManager::writeAtomically(m_path, JSONValue::serialize(m_values, true));
        m_dirty = false;
        return true;
    } catch (const Error& error) {
        Log::warning("Settings suite \"" + m_name + "\" was not saved: " + error.description());
        return false;
    }
}

} // namespace foundation
