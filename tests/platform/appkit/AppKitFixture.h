/*
 * Resets the process-wide state that tests share, before and after the test body, so that one test
 * does not see what another left behind. SetUp empties a folder named after the suite and the
 * test, and points XDG_CONFIG_HOME into it before the user defaults are reset. TearDown resets the
 * application and the defaults again but leaves the folder on disk.
 */
#pragma once

#include <appkit/Application.h>
#include <appkit/Registration.h>

#include <foundation/RunLoop.h>
#include <foundation/UserDefaults.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// A fresh application, run loop on a virtual clock and settings folder for every test.
class AppKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        appkit::registerClasses();
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = std::filesystem::path(VL_TEST_TMP) / "appkit" / info->test_suite_name() / info->name();
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder / "config");
        ::setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
        foundation::UserDefaults::resetForTesting();
        foundation::RunLoop::main().bindToCurrentThread();
        foundation::RunLoop::main().resetWithVirtualClock();
        appkit::Application::resetForTesting();
    }
    void TearDown() override {
        // Drained first, so that work still queued runs before the application is reset.
        foundation::RunLoop::main().drain();
        appkit::Application::resetForTesting();
        foundation::UserDefaults::resetForTesting();
    }

    const std::filesystem::path& folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
};
