#pragma once

#include <foundation/Data.h>
#include <foundation/Date.h>
#include <foundation/Object.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// Settings kept as one JSON object per suite in <settings folder>/<suite>.json; the standard defaults are
// the suite "standard" (standard.json). Values are JSON: booleans, integers, doubles, strings, arrays and
// objects as themselves; data as {"$data": "<base64>"} and dates as {"$date": <seconds since 2001>}.
//
// Every set or remove rewrites the file atomically before it returns (see FileManager::writeAtomically); a
// write that fails is logged, kept in memory and retried by the next write or synchronize(). Reads never
// fail: a missing value, or one of another type than asked for, reads as none (a registered default first).
// A file that is not a JSON object reads as empty and is left alone until the first write, which first
// moves it aside to <suite>.json.bad (or .bad.N, the first number free) so that nothing is lost. A file
// that exists but cannot be opened (permissions) also reads as empty, and is never moved or written over:
// the suite's changes then stay in memory for the run.
//
// Thread-safe. Suites are cached by name; resetForTesting() drops the cache so the next use reads the
// folder named by the environment at that time.
class UserDefaults : public Object {
    VL_OBJECT(UserDefaults, Object)

public:
    static constexpr std::string_view standardSuiteName = "standard";

    // Never null: when the settings folder cannot be made, the standard defaults live in memory only.
    static Ref<UserDefaults> standard();
    // Null when the name is not a plain file name or the suite's folder cannot be made.
    static Ref<UserDefaults> suite(std::string_view name);
    static void resetForTesting();

    const std::string& suiteName() const { return m_name; }
    // Empty for an in-memory suite.
    const std::string& filePath() const { return m_path; }

    void registerDefaults(const nlohmann::json& defaults);

    std::optional<nlohmann::json> object(std::string_view key) const;
    std::optional<std::string> string(std::string_view key) const;
    std::optional<bool> boolValue(std::string_view key) const;
    std::optional<std::int64_t> integer(std::string_view key) const;
    // Integers read as doubles too.
    std::optional<double> doubleValue(std::string_view key) const;
    std::optional<Data> data(std::string_view key) const;
    std::optional<Date> date(std::string_view key) const;
    std::optional<nlohmann::json> array(std::string_view key) const;
    std::optional<nlohmann::json> dictionary(std::string_view key) const;
    // Stored values over registered ones.
    nlohmann::json dictionaryRepresentation() const;

    void set(std::string_view key, const nlohmann::json& value);
    void set(std::string_view key, const char* value) { set(key, nlohmann::json(value)); }
    void set(std::string_view key, const std::string& value) { set(key, nlohmann::json(value)); }
    void set(std::string_view key, bool value) { set(key, nlohmann::json(value)); }
    void set(std::string_view key, int value) { set(key, nlohmann::json(static_cast<std::int64_t>(value))); }
    void set(std::string_view key, std::int64_t value) { set(key, nlohmann::json(value)); }
    void set(std::string_view key, double value) { set(key, nlohmann::json(value)); }
    void set(std::string_view key, const Data& value);
    void set(std::string_view key, Date value);
    void removeObject(std::string_view key);

    // Writes pending changes; false when the file could not be written.
    bool synchronize();

    static nlohmann::json encodeData(const Data& data);
    static nlohmann::json encodeDate(Date date);

protected:
    UserDefaults(std::string name, std::string path);

private:
    void load();
    bool writeLocked();
    void moveBadFileAsideLocked();
    std::optional<nlohmann::json> lookup(std::string_view key) const;

    mutable std::mutex m_mutex;
    std::string m_name;
    std::string m_path;
    nlohmann::json m_values = nlohmann::json::object();
    nlohmann::json m_registered = nlohmann::json::object();
    bool m_fileIsBad{false};
    bool m_fileIsUnopenable{false};
    bool m_dirty{false};
};

} // namespace foundation
