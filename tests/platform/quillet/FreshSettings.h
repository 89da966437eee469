/*
 * Isolates tests that touch stored settings by redirecting XDG_CONFIG_HOME for the lifetime of one
 * object. The defaults are reset after each change of the variable, so those opened next belong to
 * the folder then in force. It has to be created while a test is running, because the folder is
 * named after that test.
 */
#pragma once

#include <foundation/RunLoop.h>
#include <foundation/UserDefaults.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

// Points the settings folder at a fresh folder for one test and puts the environment back afterwards.
class FreshSettings {
public:
    FreshSettings() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        // A typed suite has a slash in its name, as in Suite/0, which would otherwise split the
        // folder name in two.
        std::replace(name.begin(), name.end(), '/', '_');
        m_folder = std::filesystem::path(VL_TEST_TMP) / "quillet" / name;
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        // Copied into a string, since the setenv below may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) m_previous = old;
        setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
        foundation::UserDefaults::resetForTesting();
    }
    ~FreshSettings() {
        if (m_previous)
            setenv("XDG_CONFIG_HOME", m_previous->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        foundation::UserDefaults::resetForTesting();
    }
    FreshSettings(const FreshSettings&) = delete;
    FreshSettings& operator=(const FreshSettings&) = delete;

    // The standard suite's file.
    std::filesystem::path standardFile() const { return m_folder / "velloran" / "standard.json"; }

private:
    std::filesystem::path m_folder;
    std::optional<std::string> m_previous;
};
