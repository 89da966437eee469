/*
 * Gives the running test a directory of its own, named after the test and the process id, which
 * exists exactly as long as the object does.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

// A fresh folder under the build's scratch root for the running test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
        // Parameterized test names contain slashes, which would otherwise create nested
        // directories.
        for (char& c : name)
            if (c == '/') c = '_';
        m_path = std::filesystem::path(VL_TEST_TMP) / (name + "-" + std::to_string(::getpid()));
        // Process ids recur, so a leftover directory may bear this name.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() {
        // The error_code overload reports a failed removal without throwing out of the destructor.
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    // A copy would delete the directory while the original still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path() const { return m_path.string(); }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};
