/*
 * Drives one test's desktop, X display and program, and keeps the last accepted dump as the state
 * that clicks aim from. open() must succeed before waitFor() or click(), since both read that
 * dump. A dump is accepted only when the test's condition holds and the X server shows its windows
 * in the same places.
 */
#include "ScreenJourney.h"

#include "Journey.h"

#include <cmath>

namespace screentest {

bool placesWindowsAsDumped(XDisplay& display, const ScreenDump& dump, double scale) {
    const auto frames = display.topLevelFrames();
    for (const auto& window : dump.windows()) {
        const auto kind = window.value("kind", std::string());
        // Other kinds, such as popovers, are not compared.
        if (kind != "window" && kind != "sheet") continue;
        const auto points = ScreenDump::frame(window);
        const graphics::Rect dumped{points.minX() * scale, points.minY() * scale, points.width() * scale,
                                    points.height() * scale};
        bool shown = false;
        // One frame must agree on all four values to within less than a point. At scale 2, a
        // window dumped at x 100 is expected at pixel 200: 201 passes and 202 does not.
        for (const auto& frame : frames)
            shown = shown || (std::abs(frame.minX() - dumped.minX()) < scale &&
                              std::abs(frame.minY() - dumped.minY()) < scale &&
                              std::abs(frame.width() - dumped.width()) < scale &&
                              std::abs(frame.height() - dumped.height()) < scale);
        if (!shown) return false;
    }
    return true;
}

void ScreenJourney::open(const std::string& folder, const ScreenProgram::Options& options,
                         const std::function<bool(const ScreenDump&)>& shows, SessionBusUse sessionBus) {
    // A journey opened again starts afresh: the program first, the desktop last.
    m_dump.reset();
    // The program and the display connection both depend on the desktop, so they go before it and
    // are made again after it.
    m_program.reset();
    m_display.reset();
    m_desktop.reset();
    m_desktop = std::make_unique<Desktop>(Desktop::Options{GetParam(), sessionBus});
    m_display = std::make_unique<XDisplay>(m_desktop->display());
    m_program = std::make_unique<ScreenProgram>(*m_desktop, folder, options);
    // The X frames are read anew for each dump tested, so a dump written before its window was
    // placed is passed over and the wait goes on.
    m_dump = m_program->waitForDump(
        [&](const ScreenDump& dump) { return shows(dump) && placesWindowsAsDumped(*m_display, dump); },
        startLimitSeconds);
    ASSERT_TRUE(m_dump) << "the program did not show what was awaited\n" << m_program->log();
}

::testing::AssertionResult ScreenJourney::waitFor(const std::function<bool(const ScreenDump&)>& holds,
                                                  const std::string& what, double seconds) {
    // Only a dump newer than the last one counts, so a condition that already held must hold again
    // in a later dump. On failure the last dump stays as it was.
    auto later = m_program->waitForNewerDump(
        *m_dump,
        [&](const ScreenDump& dump) { return holds(dump) && placesWindowsAsDumped(*m_display, dump); },
        seconds);
    if (!later) return ::testing::AssertionFailure() << what << "\n" << m_program->log();
    m_dump = std::move(later);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ScreenJourney::click(const ScreenDump::Query& query) {
    // The click does not refresh the dump: a second click without a waitFor() between them aims
    // from the same, possibly outdated, positions.
    const auto* view = m_dump->find(query);
    if (!view)
        return ::testing::AssertionFailure() << query.outlet << query.identifier << query.className
                                             << query.title << " is not on the screen";
    m_display->click(ScreenDump::clickPoint(*view));
    return ::testing::AssertionSuccess();
}

// GoogleTest makes this part of the test's name, so it may hold only letters, digits and
// underscores and must differ for each parameter.
std::string windowManagementName(const ::testing::TestParamInfo<WindowManagement>& info) {
    return nameOf(info.param);
}

} // namespace screentest
