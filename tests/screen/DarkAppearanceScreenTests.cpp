// The desktop's light or dark preference on a real X server: a dark GTK theme makes the extension's
// window dark with labels a person can read, and the settings portal's colour scheme, changed while the
// program runs, redraws the window dark and, back to no preference, as GTK's own settings have it; a
// desktop that changes it many times a second leaves the window usable and the program idle after.
#include "screen/harness/Desktop.h"
#include "screen/harness/Files.h"
#include "screen/harness/Journey.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/SettingsPortal.h"
#include "screen/harness/XDisplay.h"

#include <support/Contrast.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using screentest::ScreenDump;

std::string appearanceFolder(const std::string& name) {
    return VL_TEST_TMP "/screen/appearance/" + name;
}

double shownBackground(screentest::XDisplay& display, const graphics::Rect& frame) {
    const auto picture = display.capture(frame);
    return testsupport::textContrastIn(picture, 0, 0, picture.width, picture.height).background;
}

// Until the window's background is past the bound (dark: below it), each newer dump a changed screen.
bool waitForBackground(screentest::ScreenProgram& program, screentest::XDisplay& display, ScreenDump dump,
                       bool dark, double bound) {
    for (int round = 0; round < 20; ++round) {
        const double background = shownBackground(display, ScreenDump::frame(dump.windowAt("window")));
        if (dark ? background < bound : background > bound) return true;
        auto later = program.waitForNewerDump(
            dump, [](const ScreenDump&) { return true; }, 15);
        if (!later) return false;
        dump = *later;
    }
    return false;
}

} // namespace

TEST(DarkAppearanceOnScreen, aDarkThemeShowsADarkWindowWithReadableLabels) {
    const std::string folder = appearanceFolder("theme");
    const std::string photo = screentest::samplePhoto(folder);
    screentest::Desktop desktop({});
    screentest::XDisplay display(desktop.display());
    screentest::ScreenProgram program(desktop, folder + "/run",
                                      {{photo}, {{"GTK_THEME", "Adwaita:dark"}, {"VL_HIDE_CARET", "1"}}});
    auto dump = program.waitForDump(screentest::showsTheExtensionTable, screentest::startLimitSeconds);
    ASSERT_TRUE(dump) << program.log();
    screentest::waitUntilStill(program);
    dump = program.waitForDump([](const ScreenDump&) { return true; });
    ASSERT_TRUE(dump);
    const auto frame = ScreenDump::frame(dump->windowAt("window"));
    const auto picture = display.capture(frame);
    screentest::writeScreenPicture(display, frame, folder + "/dark.png");
    EXPECT_LT(testsupport::textContrastIn(picture, 0, 0, picture.width, picture.height).background, 0.1)
        << "the window is not dark; see " << folder;

    int labels = 0;
    for (const auto* field : dump->findAll(ScreenDump::ofClass("TextField"))) {
        if (field->value("text", std::string()).empty() || !field->value("enabled", true)) continue;
        const auto rect =
            ScreenDump::frame(*field, field->contains("visibleFrame") ? "visibleFrame" : "frame");
        const auto measured = testsupport::textContrastIn(picture, int(std::ceil(rect.minX() - frame.minX())),
                                                          int(std::ceil(rect.minY() - frame.minY())),
                                                          int(rect.width()) - 1, int(rect.height()) - 1);
        ++labels;
        EXPECT_GE(measured.ratio, 4.5) << "\"" << (*field)["text"].get<std::string>() << "\"";
    }
    EXPECT_GT(labels, 0);
}

TEST(DarkAppearanceOnScreen, gtksOwnSettingsAskForDarkWithoutAPortal) {
    // A desktop without the portal whose GTK settings file asks for dark: by the dark-theme preference,
    // or by a theme whose name asks for it.
    struct Row {
        const char* what;
        const char* setting;
    };
    for (const Row& row : {Row{"prefer-dark", "gtk-application-prefer-dark-theme=1"},
                           Row{"theme-name", "gtk-theme-name=Adwaita-dark"}}) {
        SCOPED_TRACE(row.what);
        const std::string folder = appearanceFolder(row.what);
        const std::string photo = screentest::samplePhoto(folder);
        const std::string settings = folder + "/settings-home";
        std::filesystem::create_directories(settings + "/gtk-3.0");
        std::ofstream(settings + "/gtk-3.0/settings.ini") << "[Settings]\n" << row.setting << "\n";
        screentest::Desktop desktop({});
        screentest::XDisplay display(desktop.display());
        screentest::ScreenProgram program(desktop, folder + "/run",
                                          {{photo}, {{"XDG_CONFIG_HOME", settings}, {"VL_HIDE_CARET", "1"}}});
        auto dump = program.waitForDump(screentest::showsTheExtensionTable, screentest::startLimitSeconds);
        ASSERT_TRUE(dump) << program.log();
        EXPECT_TRUE(waitForBackground(program, display, *dump, true, 0.1)) << "the window stayed light";
    }
}

TEST(DarkAppearanceOnScreen, theSettingsPortalsColourSchemeChangedWhileRunningRedrawsTheWindow) {
    // A desktop session whose portal says light; the person turns on the dark style: the open window
    // turns dark without being touched, and back.
    const std::string folder = appearanceFolder("portal");
    const std::string photo = screentest::samplePhoto(folder);
    screentest::Desktop desktop({screentest::WindowManagement::none, screentest::SessionBusUse::ofItsOwn});
    screentest::SettingsPortal portal(desktop, 2);
    screentest::XDisplay display(desktop.display());
    // A dark theme that the portal's stated scheme overrides.
    screentest::ScreenProgram program(desktop, folder + "/run",
                                      {{photo}, {{"GTK_THEME", "Adwaita:dark"}, {"VL_HIDE_CARET", "1"}}});
    auto dump = program.waitForDump(screentest::showsTheExtensionTable, screentest::startLimitSeconds);
    ASSERT_TRUE(dump) << program.log();
    EXPECT_TRUE(waitForBackground(program, display, *dump, false, 0.7)) << "the portal's light was not taken";
    screentest::writeScreenPicture(display, ScreenDump::frame(dump->windowAt("window")),
                                   folder + "/light.png");

    ASSERT_TRUE(portal.setColorScheme(1));
    EXPECT_TRUE(waitForBackground(program, display, *dump, true, 0.1)) << "the window stayed light";
    screentest::writeScreenPicture(display, ScreenDump::frame(dump->windowAt("window")),
                                   folder + "/dark.png");

    // No preference: the theme's dark stays.
    ASSERT_TRUE(portal.setColorScheme(0));
    auto latest = program.waitForDump([](const ScreenDump&) { return true; });
    ASSERT_TRUE(latest);
    EXPECT_TRUE(waitForBackground(program, display, *latest, true, 0.1));
    ASSERT_TRUE(portal.setColorScheme(2));
    latest = program.waitForDump([](const ScreenDump&) { return true; });
    ASSERT_TRUE(latest);
    EXPECT_TRUE(waitForBackground(program, display, *latest, false, 0.7)) << "the window stayed dark";
}

TEST(DarkAppearanceOnScreen, noPreferenceGivesGtksOwnLightBackAndAStormOfChangesKeepsTheWindowUsable) {
    // The person's desktop turns its dark style on, then back to its default, then on again: with GTK's
    // own light theme the window is dark, light again, and dark. Then a desktop that toggles the setting
    // a hundred times a second: a click still selects a row at once, and once the toggling stops the
    // program soon does nothing.
    const std::string folder = appearanceFolder("back-to-default");
    const std::string photo = screentest::samplePhoto(folder);
    screentest::Desktop desktop({screentest::WindowManagement::none, screentest::SessionBusUse::ofItsOwn});
    screentest::SettingsPortal portal(desktop, 1);
    screentest::XDisplay display(desktop.display());
    screentest::ScreenProgram program(desktop, folder + "/run", {{photo}, {{"VL_HIDE_CARET", "1"}}});
    auto dump = program.waitForDump(screentest::showsTheExtensionTable, screentest::startLimitSeconds);
    ASSERT_TRUE(dump) << program.log();
    const auto frame = ScreenDump::frame(dump->windowAt("window"));
    EXPECT_TRUE(waitForBackground(program, display, *dump, true, 0.1)) << "the portal's dark was not taken";
    struct Step {
        unsigned scheme;
        bool dark;
        const char* picture;
    };
    for (const Step& step : {Step{0, false, "default.png"}, Step{1, true, "dark-again.png"}}) {
        SCOPED_TRACE(step.picture);
        ASSERT_TRUE(portal.setColorScheme(step.scheme));
        auto latest = program.waitForDump([](const ScreenDump&) { return true; });
        ASSERT_TRUE(latest);
        EXPECT_TRUE(waitForBackground(program, display, *latest, step.dark, step.dark ? 0.1 : 0.7))
            << "the window did not follow the colour scheme " << step.scheme;
        screentest::writeScreenPicture(display, frame, folder + "/" + step.picture);
    }

    // Three seconds of changes between dark and light, a click on a row in the middle of them.
    ASSERT_TRUE(portal.startFlipping(2, 1, 300, 100));
    auto during = program.waitForDump([](const ScreenDump&) { return true; });
    ASSERT_TRUE(during);
    const auto* table = screentest::valueTable(*during);
    ASSERT_TRUE(table);
    const auto rows = table->value("rows", nlohmann::json::array());
    ASSERT_GT(rows.size(), 3u);
    const auto& row = rows[2];
    const auto clicked = std::chrono::steady_clock::now();
    display.click(ScreenDump::frame(row).center());
    auto selected = program.waitForNewerDump(*during, [&](const ScreenDump& later) {
        return screentest::selectedRows(later).count(row["row"].get<long>()) > 0;
    });
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count();
    ASSERT_TRUE(selected) << "the click was not taken while the settings changed\n" << program.log();
    RecordProperty("clickMilliseconds", static_cast<int>(took * 1000));
    // A frame or two, and what a loaded test machine adds; a backlog of changes takes minutes.
    EXPECT_LT(took, 2.0) << "the click took " << took << " s to show";
    const auto last = portal.waitUntilFlipped();
    ASSERT_TRUE(last);

    // The window shows the last change once it has reached the program (a loaded bus hands the changes
    // on late); within a second the program draws no more and keeps still.
    auto settled = program.waitForDump([](const ScreenDump&) { return true; });
    ASSERT_TRUE(settled);
    EXPECT_TRUE(waitForBackground(program, display, *settled, *last == 1, *last == 1 ? 0.1 : 0.7))
        << "the window does not show the last colour scheme " << *last;
    bool still = false;
    for (int round = 0; round < 3 && !still; ++round)
        still = !program.dumpWrittenWithin(1);
    EXPECT_TRUE(still) << "the program kept drawing after the changes stopped";
    const double before = program.cpuSeconds();
    EXPECT_FALSE(program.dumpWrittenWithin(1));
    EXPECT_LT(program.cpuSeconds() - before, 0.1) << "the program stayed busy after the changes stopped";
}
