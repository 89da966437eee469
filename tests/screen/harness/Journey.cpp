/*
 * Holds the steps and checks that screen tests share: reading tables, panels and text from a dump,
 * clicking and waiting for the result, judging pixels, and checking how a program ended. The steps
 * that click take the dump the caller last saw, find their target's position in it and wait for a
 * newer one. Pass the latest dump on from step to step, since an old one gives old positions.
 */
#include "Journey.h"

#include "ProcessWait.h"
#include "ScreenProgram.h"
#include "ShownText.h"
#include "XDisplay.h"

#include <graphics/ImageCodec.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <sys/wait.h>

namespace screentest {

// More than three rows count as the extension's table: 3 rows do not, 4 do.
bool showsTheExtensionTable(const ScreenDump& dump) {
    const auto* table = valueTable(dump);
    return table && ScreenDump::rowCount(*table) > 3;
}

const nlohmann::json* valueTable(const ScreenDump& dump) {
    return dump.find(ScreenDump::outlet("valueTableView").in("window"));
}

// Without a table the set is empty. A selected row that carries no number is entered as -1.
std::set<long> selectedRows(const ScreenDump& dump) {
    std::set<long> rows;
    if (const auto* table = valueTable(dump))
        for (const auto& row : table->value("rows", nlohmann::json::array()))
            if (row.value("selected", false)) rows.insert(row.value("row", -1L));
    return rows;
}

::testing::AssertionResult writeSnapshot(const std::string& photo, const std::string& png,
                                         const std::string& folder) {
    // Runs the host command without either display variable and with its settings and data under
    // the test's folder, so it does not use the user's own.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY VL_HIDE_CARET=1 XDG_CONFIG_HOME='" +
                                folder + "/snapshot-config' XDG_DATA_HOME='" + folder +
                                "/snapshot-data' timeout 120 '" + VL_HOST_COMMAND + "' --snapshot '" + png +
                                "' '" + photo + "' > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    // Reaching the time limit makes timeout exit with a nonzero status, so a hang fails here too.
    // The failure message is the whole command, ready to be run by hand.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << command;
}

// Looks at the value tables of all windows, unlike valueTable(), which takes only the one in
// "window".
std::size_t loadedExtensionWindows(const ScreenDump& dump) {
    std::size_t count = 0;
    for (const auto* table : dump.findAll(ScreenDump::outlet("valueTableView")))
        if (ScreenDump::rowCount(*table) > 3) ++count;
    return count;
}

const nlohmann::json* quickLookPanel(const ScreenDump& dump) {
    for (const auto& window : dump.windows())
        if (window.value("title", std::string()) == "Quick Look") return &window;
    return nullptr;
}

std::string sheetSearchText(const ScreenDump& dump) {
    return shownText(dump, ScreenDump::outlet("tagsSearchField").in("sheet"));
}

// The dump passed in must show the actions button, as the lookup's result is used unchecked.
std::optional<ScreenDump> chooseAction(ScreenProgram& program, XDisplay& display, const ScreenDump& before,
                                       const std::string& title) {
    display.click(ScreenDump::clickPoint(*before.find(ScreenDump::outlet("actionsPopUpButton"))));
    // An item can be listed before it can be clicked, so the wait also asks that it is enabled and
    // has a width.
    auto open = program.waitForNewerDump(before, [&](const ScreenDump& later) {
        const auto* item = later.menuItem(title);
        return item && item->value("enabled", false) && ScreenDump::frame(*item).width() > 0;
    });
    if (!open) return std::nullopt;
    display.click(ScreenDump::clickPoint(*open->menuItem(title)));
    // Waits from the dump with the open menu, so that only a later one without menus counts as the
    // choice being done.
    return program.waitForNewerDump(*open, [](const ScreenDump& later) { return later.menus().empty(); });
}

std::optional<ScreenDump> clickAndWait(ScreenProgram& program, XDisplay& display, const ScreenDump& dump,
                                       const ScreenDump::Query& query,
                                       const std::function<bool(const ScreenDump&)>& holds, double seconds) {
    const auto* view = dump.find(query);
    // None here means nothing was clicked; none from the wait below means the click had no such
    // result in time.
    if (!view) return std::nullopt;
    display.click(ScreenDump::clickPoint(*view));
    return program.waitForNewerDump(dump, holds, seconds);
}

// Stops at the first round in which no dump is written. After 20 rounds it returns anyway, so a
// program that keeps redrawing cannot hold the test forever.
void waitUntilStill(ScreenProgram& program) {
    for (int round = 0; round < 20 && program.dumpWrittenWithin(1); ++round) {
    }
}

void writeScreenPicture(XDisplay& display, const graphics::Rect& rect, const std::string& path) {
    graphics::writeImageData(path, graphics::encodePNG(display.capture(rect)));
}

// Judges by the contrast between the darkest and lightest pixel, so dark text on light and light
// on dark both count. An empty picture leaves the starting values, 0 - 255, and gives false.
bool showsInk(XDisplay& display, const graphics::Rect& rect) {
    const auto picture = display.capture(rect);
    int darkest = 255;
    int lightest = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const auto* pixel = picture.pixel(x, y);
            // Weights red, green and blue 3, 6 and 1 out of 10: white gives 2550 / 10 = 255, pure
            // red 765 / 10 = 76.
            const int level = (pixel[0] * 3 + pixel[1] * 6 + pixel[2]) / 10;
            darkest = std::min(darkest, level);
            lightest = std::max(lightest, level);
        }
    // Level 30 on 230 differs by 200 and counts; 150 on 200 differs by 50 and does not.
    return lightest - darkest > 80;
}

std::vector<nlohmann::json> printedJSON(const std::string& log) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        // Only lines that begin with a brace are tried, which skips ordinary log text. One that
        // starts so but does not parse is dropped below.
        if (line.empty() || line[0] != '{') continue;
        auto parsed = nlohmann::json::parse(line, nullptr, false);
        if (!parsed.is_discarded()) lines.push_back(std::move(parsed));
    }
    return lines;
}

::testing::AssertionResult endsWell(ScreenProgram& program, const std::string& cause, Ending ending,
                                    const std::vector<pid_t>& engines, double seconds) {
    const auto status = program.waitForExit(seconds);
    if (!status)
        return ::testing::AssertionFailure() << "the program did not end " << cause << "\n" << program.log();
    // Ending::clean also hands the log to endedCleanly(); otherwise a status of 0 is enough.
    const bool well = ending == Ending::clean ? endedCleanly(*status, program.log()) : *status == 0;
    if (!well)
        return ::testing::AssertionFailure() << "the program ended with status " << *status << "\n"
                                             << program.log();
    // The engine processes are checked only after the program has ended well, each with its own
    // wait of up to 30 seconds.
    for (pid_t engine : engines)
        if (!waitForExit(engine, 30))
            return ::testing::AssertionFailure() << "engine process " << engine << " was left behind";
    return ::testing::AssertionSuccess();
}

} // namespace screentest
