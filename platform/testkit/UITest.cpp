/*
 * Brings the process-wide state that a user-interface test touches to a known start and clears it
 * again afterwards. SetUp makes the test's folder, points the settings and data variables into it,
 * resets the shared objects and creates the driver last, on top of them. TearDown lets the main
 * loop settle while the driver still exists, then resets the same objects and restores the
 * variables from m_saved.
 */
#include <testkit/UITest.h>

#include <appkit/Application.h>
#include <appkit/Pasteboard.h>
#include <appkit/Registration.h>
#include <appkit/TableView.h>

#include <foundation/Date.h>
#include <foundation/RunLoop.h>
#include <foundation/UserDefaults.h>

#include <algorithm>
#include <cstdlib>

namespace testkit {

namespace {

// A slash would nest folders, so "Sizes/Grid.Fits/3" becomes "Sizes_Grid.Fits_3". Outside a
// running test the name is plain "test".
std::string folderName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
    // Parameterised names hold slashes.
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

} // namespace

void UITest::pointVariable(const std::string& name, const std::filesystem::path& path) {
    const char* old = std::getenv(name.c_str());
    // Copied before setenv, which may invalidate the pointer getenv returned; nullopt records that
    // the variable was unset.
    m_saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    ::setenv(name.c_str(), path.c_str(), 1);
}

void UITest::SetUp() {
    m_folder = std::filesystem::path(m_temporaryRoot) / "ui" / folderName();
    std::error_code error;
    // With the error code, a failed removal does not throw; create_directories below does throw on
    // failure.
    std::filesystem::remove_all(m_folder, error);
    std::filesystem::create_directories(m_folder / "config");
    std::filesystem::create_directories(m_folder / "data");
    pointVariable("XDG_CONFIG_HOME", m_folder / "config");
    pointVariable("XDG_DATA_HOME", m_folder / "data");
    foundation::UserDefaults::resetForTesting();

    foundation::RunLoop::main().bindToCurrentThread();
    foundation::RunLoop::main().resetWithVirtualClock();
    foundation::Date::setNowForTesting(std::nullopt);
    appkit::Application::resetForTesting();
    appkit::Pasteboard::resetAllForTesting();
    appkit::registerClasses();
    appkit::registerTableClasses();
    m_driver = std::make_unique<Driver>();
}

void UITest::TearDown() {
    // EXPECT rather than ASSERT, so the cleanup below still runs when the loop fails to settle.
    EXPECT_TRUE(foundation::RunLoop::main().settle(10))
        << "the run loop did not settle at the end of the test";
    m_driver.reset();
    appkit::Application::resetForTesting();
    appkit::Pasteboard::resetAllForTesting();
    foundation::RunLoop::main().resetWithVirtualClock();
    foundation::Date::setNowForTesting(std::nullopt);
    foundation::UserDefaults::resetForTesting();
    // Newest first: if a variable was pointed twice, its oldest value is written last and stays.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        if (it->value)
            ::setenv(it->name.c_str(), it->value->c_str(), 1);
        else
            ::unsetenv(it->name.c_str());
    }
    m_saved.clear();
}

} // namespace testkit
