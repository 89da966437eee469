// A word when an export is done: the person exports the photo's tags as JSON through the desktop's file
// chooser, and the desktop's notification service (a stand-in of the test's own on the test's session
// bus) is told what was written and where; with the setting that asks for none, it is told nothing.
#include "screen/harness/Chooser.h"
#include "screen/harness/Desktop.h"
#include "screen/harness/Files.h"
#include "screen/harness/FolderWait.h"
#include "screen/harness/Journey.h"
#include "screen/harness/NotificationService.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/XDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

using screentest::ScreenDump;
using screentest::ScreenProgram;

// Exports JSON through the actions pop-up and the chooser into the folder; the sidecar written.
std::optional<std::filesystem::path> exportInto(ScreenProgram& program, screentest::XDisplay& display,
                                                const ScreenDump& shown, const std::string& folder) {
    display.click(ScreenDump::clickPoint(shown.at(ScreenDump::outlet("actionsPopUpButton"))));
    auto menu = program.waitForNewerDump(shown, [](const ScreenDump& later) {
        const auto* item = later.menuItem("Export JSON…");
        return item && ScreenDump::frame(*item).width() > 0;
    });
    if (!menu) return std::nullopt;
    display.click(ScreenDump::clickPoint(menu->menuItemAt("Export JSON…")));
    auto asked = program.waitForNewerDump(*menu, screentest::chooserAsks);
    if (!asked) return std::nullopt;
    auto location = screentest::openLocationField(program, display, *asked);
    if (!location) return std::nullopt;
    auto typed = screentest::typeInChooser(program, display, *location, folder);
    if (!typed) return std::nullopt;
    display.key("Return");
    return screentest::waitForFileIn(folder, ".json", 60);
}

} // namespace

TEST(ExportNotificationOnScreen, anExportTellsTheNotificationServiceWhatWasWrittenUnlessTheSettingSaysNone) {
    struct Case {
        const char* name;
        const char* setting;
        bool service;
        bool told;
    };
    // Without a service on the bus the export ends as well, and nothing is told.
    const Case cases[] = {{"default", nullptr, true, true},
                          {"none", "no_notification", true, false},
                          {"without-service", nullptr, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = VL_TEST_TMP "/screen/export-notification/" + std::string(c.name);
        std::filesystem::remove_all(folder);
        const std::string home = folder + "/home";
        const std::string exports = home + "/exports";
        std::filesystem::create_directories(exports);
        const std::string photo = screentest::samplePhoto(folder);
        // The settings live outside the run's folder, which the run starts afresh.
        const std::string settings = folder + "/settings";
        std::filesystem::create_directories(settings + "/velloran");
        if (c.setting)
            std::ofstream(settings + "/velloran/standard.json")
                << R"({"GeneralUserChoiceNotification":")" << c.setting << R"("})";

        screentest::Desktop desktop(
            {screentest::WindowManagement::none, screentest::SessionBusUse::ofItsOwn});
        std::optional<screentest::NotificationService> service;
        if (c.service) service.emplace(desktop.environment().at("DBUS_SESSION_BUS_ADDRESS"));
        ScreenProgram program(
            desktop, folder + "/run",
            {{photo}, {{"HOME", home}, {"XDG_CONFIG_HOME", settings}, {"VL_HIDE_CARET", "1"}}});
        auto shown = program.waitForDump(screentest::showsTheExtensionTable, screentest::startLimitSeconds);
        ASSERT_TRUE(shown) << program.log();
        screentest::XDisplay display(desktop.display());
        const auto sidecar = exportInto(program, display, *shown, exports);
        ASSERT_TRUE(sidecar) << "no sidecar was written in the chosen folder\n" << program.log();

        if (c.told) {
            ASSERT_TRUE(service->waitForNotices(1)) << "no notification came\n" << program.log();
            const auto notice = service->notices().front();
            EXPECT_EQ(notice.application, "Velloran for Photos");
            // The name of the entry the install writes, by which the desktop finds the program's icon and
            // settings.
            EXPECT_EQ(notice.desktopEntry, VL_APPLICATION_ID);
            EXPECT_EQ(notice.summary, "Exported " + sidecar->filename().string());
            EXPECT_EQ(notice.body, "Written in ~/exports.");
        }
        auto later = program.waitForDump([](const ScreenDump& dump) {
            return dump.find(ScreenDump::identifier("done").in("window")) && !screentest::chooser(dump);
        });
        ASSERT_TRUE(later);
        // Where the export ran on for a moment the task monitor opened; the person closes it.
        screentest::waitUntilStill(program);
        later = program.waitForDump([](const ScreenDump&) { return true; });
        ASSERT_TRUE(later);
        const auto closeMonitor = ScreenDump::ofClass("Button").in("sheet").titled("Close");
        if (later->find(closeMonitor)) {
            later =
                screentest::clickAndWait(program, display, *later, closeMonitor, [](const ScreenDump& dump) {
                    return !dump.window("sheet") && dump.find(ScreenDump::identifier("done").in("window"));
                });
            ASSERT_TRUE(later) << "the task monitor did not close\n" << program.log();
        }
        display.click(ScreenDump::clickPoint(later->at(ScreenDump::identifier("done").in("window"))));
        EXPECT_TRUE(screentest::endsWell(program, "with Done", screentest::Ending::clean));
        // Whatever the program sent has reached the service once it answers a question asked after.
        if (service) {
            ASSERT_TRUE(service->roundTrip());
            EXPECT_EQ(service->notices().size(), c.told ? 1u : 0u);
        }
    }
}
