/*
 * Shared fixtures for the tests: lookups that throw on a misspelt name, a compact notation for tag
 * sets, a scratch folder per test, an in-memory tag source and a base class that puts the main run
 * loop on a virtual clock. FakeTagSource keeps its values behind a mutex and posts a change notice
 * from set(), so code under test can observe it and read back from it. ScratchFolder and
 * MainLoopTest change state of the whole process, the environment and the main run loop.
 */
#pragma once

#include <ledgerine/tables/TagValueSource.h>
#include <ledgerine/tagsets/TagSet.h>

#include <foundation/NotificationCenter.h>
#include <foundation/Object.h>
#include <foundation/RunLoop.h>

#include <tagwright/TagItem.h>
#include <tagwright/TagName.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ledgerine::testing {

// A catalogue item by its raw name; a name the catalogue lacks ends the test.
inline const tagwright::TagItem& catalogueItem(const char* raw) {
    const tagwright::TagItem* found = tagwright::TagItem::item(raw);
    if (!found) throw std::runtime_error(std::string("no catalogue item ") + raw);
    return *found;
}

// Throws on a text that does not parse as a tag name, so a typo in a fixture shows up as such and
// not as a missing value later on.
inline tagwright::TagName tag(std::string_view rawValue) {
    auto name = tagwright::TagName::fromRawValue(rawValue);
    if (!name) throw std::invalid_argument("bad tag name in test: " + std::string(rawValue));
    return *name;
}

// A tag set written compactly: "§Title" is a section, anything else a tag name.
inline TagSet makeTagSet(std::initializer_list<std::string_view> entries) {
    TagSet set;
    for (auto text : entries) {
        // The section mark takes more than one byte in UTF-8, so its size is measured and not
        // assumed to be 1. The rest of the text, possibly empty, becomes the section's name.
        if (text.starts_with("§"))
            set.entries.push_back(TagSet::FlatEntry::section(
                TagSection(std::string(text.substr(std::string_view("§").size())))));
        else
            set.entries.push_back(TagSet::FlatEntry::tagName(tag(text)));
    }
    return set;
}

// The reverse of makeTagSet: sections get their mark back, so the result can be compared with the
// list a set was written from.
inline std::vector<std::string> describe(const TagSet& set) {
    std::vector<std::string> result;
    for (const auto& entry : set.entries)
        result.push_back(entry.isSection() ? "§" + entry.sectionValue()->name
                                           : entry.tagNameValue()->rawValue());
    return result;
}

// A fresh folder under the test scratch root, removed afterwards; XDG_DATA_HOME points at it meanwhile.
class ScratchFolder {
public:
    ScratchFolder() {
        // GoogleTest gives no test info outside a running test, so the folder has to be created
        // inside a test or its fixture, not as a global.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        // Parameterized tests have "/" in their names, which would otherwise nest folders.
        for (auto& c : name)
            if (c == '/') c = '_';
        // The process id keeps test binaries that run at the same time apart. Two of these alive
        // in one test would share the path, and the second would empty the first.
        m_path = std::filesystem::path(VL_TEST_TMP) / "ledgerine" / (name + "-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left behind.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path / "data");
        // Copied before setenv, which may invalidate the pointer getenv returned.
        if (const char* old = std::getenv("XDG_DATA_HOME")) m_oldDataHome = old;
        ::setenv("XDG_DATA_HOME", (m_path / "data").c_str(), 1);
    }
    ~ScratchFolder() {
        if (m_oldDataHome)
            ::setenv("XDG_DATA_HOME", m_oldDataHome->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        // The overload with an error code does not throw on a file system error, which would end
        // the process from within a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path file(std::string_view name) const { return m_path / name; }

    static void write(const std::filesystem::path& path, std::string_view bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path m_path;
    // Empty when the variable was not set at all, which differs from being set to an empty text:
    // the first is restored by removing it, the second by setting it.
    std::optional<std::string> m_oldDataHome;
};

// One file's tags in memory. Changing a value posts the change notice from the calling thread, as the
// tag editor does.
class FakeTagSource : public foundation::Object, public TagValueSource {
    VL_OBJECT(FakeTagSource, foundation::Object)
public:
    struct Value {
        std::string name;
        std::optional<std::string> value;
        bool edited{false};
    };

    std::vector<tagwright::TagName> tagNames() const override {
        std::lock_guard lock(m_mutex);
        std::vector<tagwright::TagName> names;
        // An entry without a value is left out here, though it still keeps its edited flag for
        // isValueEdited().
        for (const auto& entry : m_values)
            if (entry.value) names.push_back(tag(entry.name));
        return names;
    }
    std::optional<std::string> currentValue(const tagwright::TagName& name) const override {
        std::lock_guard lock(m_mutex);
        for (const auto& entry : m_values)
            if (entry.name == name.rawValue()) return entry.value;
        return std::nullopt;
    }
    bool isValueEdited(const tagwright::TagName& name) const override {
        std::lock_guard lock(m_mutex);
        for (const auto& entry : m_values)
            if (entry.name == name.rawValue()) return entry.edited;
        return false;
    }
    bool canWriteValue(const tagwright::TagName& name) const override { return !m_readOnly; }
    std::vector<TagValueCopy> valueCopies(const tagwright::TagName& name) const override {
        std::lock_guard lock(m_mutex);
        const auto found = m_copies.find(name.rawValue());
        return found == m_copies.end() ? std::vector<TagValueCopy>{} : found->second;
    }
    // The tag's further copies; a source's change notice is for the caller to post.
    void setCopies(const std::string& name, std::vector<TagValueCopy> copies) {
        std::lock_guard lock(m_mutex);
        m_copies[name] = std::move(copies);
    }

    // Changes the entry of that name or appends a new one. A value of nullopt keeps the entry but
    // takes its tag out of tagNames(), as for a tag that was removed.
    void set(std::string name, std::optional<std::string> value, bool edited = false) {
        {
            std::lock_guard lock(m_mutex);
            bool found = false;
            for (auto& entry : m_values)
                if (entry.name == name) {
                    // Copied, not moved, because the loop goes on and the append below also names
                    // the parameter.
                    entry.value = value;
                    entry.edited = edited;
                    found = true;
                }
            if (!found) m_values.push_back({std::move(name), std::move(value), edited});
        }
        // Posted after the inner block has released the lock: an observer that reads a value back
        // on this thread would otherwise lock a mutex this thread already holds, and std::mutex is
        // not recursive.
        foundation::NotificationCenter::defaultCenter().post(didChangeValuesNotification, selfRef());
    }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

protected:
    FakeTagSource() = default;
    explicit FakeTagSource(std::vector<Value> values) : m_values(std::move(values)) {}

private:
    mutable std::mutex m_mutex;
    std::vector<Value> m_values;
    std::map<std::string, std::vector<TagValueCopy>> m_copies;
    bool m_readOnly{false};
};

// Main run loop on a virtual clock for the test; everything queued is settled at the end.
class MainLoopTest : public ::testing::Test {
protected:
    // A test that overrides SetUp or TearDown has to call these as well, or the clock stays as it
    // was and queued work is not settled.
    void SetUp() override { foundation::RunLoop::main().resetWithVirtualClock(); }
    void TearDown() override { EXPECT_TRUE(foundation::RunLoop::main().settle(10)); }
};

} // namespace ledgerine::testing
