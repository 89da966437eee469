#pragma once

#include "Desktop.h"
#include "ScreenDump.h"
#include "ScreenProgram.h"
#include "XDisplay.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace screentest {

// Whether every window and sheet of the dump is where the X server shows a top-level window, under a
// window manager inside its frame: a dump written before the window manager placed a window is not
// one to aim at. At the screen's scale: the pixels a point takes (GDK_SCALE).
bool placesWindowsAsDumped(XDisplay& display, const ScreenDump& dump, double scale = 1);

// A person's journey on a desktop of the test's own, run with each way of managing windows: the suite
// derives from this and is instantiated with everyWindowManagement(), so that each test runs once on a
// bare X server and once under openbox. It keeps the last dump that held, which clicks aim from.
//
//     class Extension : public screentest::ScreenJourney {};
//     TEST_P(Extension, doesWhatWhen) { open(folder, {{photo}, {}}, screentest::showsTheExtensionTable); … }
//     INSTANTIATE_TEST_SUITE_P(Screens, Extension, screentest::everyWindowManagement(),
//                              screentest::windowManagementName);
class ScreenJourney : public ::testing::TestWithParam<WindowManagement> {
protected:
    // Starts the desktop (with a session bus when asked) and the program on it in the folder, and waits
    // until a dump holds with its windows placed; the test fails and stops otherwise (check with
    // ASSERT_NO_FATAL_FAILURE). Opened again, it ends the last program and desktop first.
    void open(const std::string& folder, const ScreenProgram::Options& options,
              const std::function<bool(const ScreenDump&)>& shows,
              SessionBusUse sessionBus = SessionBusUse::none);

    // The next dump after the last one that holds, with its windows placed, becomes the last one.
    ::testing::AssertionResult waitFor(const std::function<bool(const ScreenDump&)>& holds,
                                       const std::string& what, double seconds = 60);
    // A click in the middle of the view of the query, as the last dump shows it.
    ::testing::AssertionResult click(const ScreenDump::Query& query);

    Desktop& desktop() { return *m_desktop; }
    ScreenProgram& program() { return *m_program; }
    XDisplay& display() { return *m_display; }
    const ScreenDump& dump() const { return *m_dump; }

private:
    std::unique_ptr<Desktop> m_desktop;
    std::unique_ptr<XDisplay> m_display;
    std::unique_ptr<ScreenProgram> m_program;
    std::optional<ScreenDump> m_dump;
};

// Each way of managing windows, for INSTANTIATE_TEST_SUITE_P, and the names it gives the tests.
inline auto everyWindowManagement() {
    return ::testing::Values(WindowManagement::none, WindowManagement::openbox);
}
std::string windowManagementName(const ::testing::TestParamInfo<WindowManagement>& info);

} // namespace screentest
