// The desktop's light or dark preference on a real X server: a dark GTK theme makes the extension's
// window dark with labels a person can read, and the settings portal's colour scheme, changed while the
// program runs, redraws the window dark.
#include "screen/harness/Desktop.h"
#include "screen/harness/Files.h"
#include "screen/harness/Journey.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/SettingsPortal.h"
#include "screen/harness/XDisplay.h"

#include <support/Contrast.h>

#include <gtest/gtest.h>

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
