#pragma once

#include <testkit/Driver.h>
#include <testkit/ViewQuery.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace testkit {

// The scratch root of the test binary: VL_TEST_TMP where the build defines it for tests.
inline std::string defaultTestTemporaryRoot() {
#ifdef VL_TEST_TMP
    return VL_TEST_TMP;
#else
    return (std::filesystem::temp_directory_path() / "velloran-tests").string();
#endif
}

// Base of the tests that drive the user interface. Each test starts with a fresh main run loop on a
// virtual clock at zero, fresh, empty settings and data folders of its own (XDG_CONFIG_HOME and
// XDG_DATA_HOME, with the cached user-defaults suites dropped), the system's wall clock (a test may set
// it with Date::setNowForTesting), a fresh application and empty pasteboards, and a driver that answers
// alerts and panels from its script. At the end the loop must settle and every scripted answer must have been
// used; the environment is put back.
class UITest : public ::testing::Test {
public:
    Driver& driver() { return *m_driver; }

protected:
    UITest() : m_temporaryRoot(defaultTestTemporaryRoot()) {}

    void SetUp() override;
    void TearDown() override;

    // This test's own folder; settings and data live in its "config" and "data" subfolders.
    const std::filesystem::path& testFolder() const { return m_folder; }

    void pump() { m_driver->pump(); }
    void advance(double seconds) { m_driver->advance(seconds); }
    bool settle(double timeoutSeconds = 10) { return m_driver->settle(timeoutSeconds); }

private:
    struct SavedVariable {
        std::string name;
        std::optional<std::string> value;
    };
    void pointVariable(const std::string& name, const std::filesystem::path& path);

    std::string m_temporaryRoot;
    std::filesystem::path m_folder;
    std::vector<SavedVariable> m_saved;
    std::unique_ptr<Driver> m_driver;
};

} // namespace testkit
