#pragma once

#include "ScreenDump.h"

#include <graphics/Geometry.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

namespace screentest {

class ScreenProgram;
class XDisplay;

// The steps of a person's journey that tests share: looking, clicking and waiting, and the end.

// Long enough for the sanitised program to start and read its files on a busy machine.
inline constexpr double startLimitSeconds = 120;

// The extension's window once its table shows the photo's rows.
bool showsTheExtensionTable(const ScreenDump& dump);

// The extension window's table of tag values, and the rows of it that show as selected.
const nlohmann::json* valueTable(const ScreenDump& dump);
std::set<long> selectedRows(const ScreenDump& dump);

// The extension's windows the dump shows with their tables loaded.
std::size_t loadedExtensionWindows(const ScreenDump& dump);

// The Quick Look panel: the window titled so; none while it is closed.
const nlohmann::json* quickLookPanel(const ScreenDump& dump);

// The text of the tag set sheet's search field as it shows, the field editor's while it is edited.
std::string sheetSearchText(const ScreenDump& dump);

// Chooses the item from the viewer's actions pop-up, once it shows enabled; the dump after it has closed.
std::optional<ScreenDump> chooseAction(ScreenProgram& program, XDisplay& display, const ScreenDump& before,
                                       const std::string& title);

// Clicks the view of the query in the dump and waits for a newer dump that holds; none when the view is
// not in the dump or no such dump comes within the time.
std::optional<ScreenDump> clickAndWait(ScreenProgram& program, XDisplay& display, const ScreenDump& dump,
                                       const ScreenDump::Query& query,
                                       const std::function<bool(const ScreenDump&)>& holds,
                                       double seconds = 60);

// Returns once the program has stopped redrawing for a second (thumbnails come in the background), or
// after twenty seconds of redrawing.
void waitUntilStill(ScreenProgram& program);

// What the screen shows in the rectangle, written as a PNG file, for a person to look at.
void writeScreenPicture(XDisplay& display, const graphics::Rect& rect, const std::string& path);
// Whether the screen shows something drawn in the rectangle, text or a control's edge, not one even
// colour: what a capture says of a view the dump has there.
bool showsInk(XDisplay& display, const graphics::Rect& rect);

// The lines of the program's output that are JSON objects: what its sheets handed back.
std::vector<nlohmann::json> printedJSON(const std::string& log);

// Runs the command with --snapshot on the photo, with no display and settings of its own in the folder,
// writing the picture to the PNG; the failure names the command.
::testing::AssertionResult writeSnapshot(const std::string& photo, const std::string& png,
                                         const std::string& folder);

// How the program must end.
enum class Ending {
    // With status 0.
    statusZero,
    // With status 0, or with leaks that are all the system libraries' own (see endedCleanly).
    clean,
};

// Whether the program ends by itself within the time, as the ending says, and the engine processes it
// started (by pid) end with it. `cause` says what should end it, for the message ("with its sheet").
::testing::AssertionResult endsWell(ScreenProgram& program, const std::string& cause,
                                    Ending ending = Ending::statusZero,
                                    const std::vector<pid_t>& engines = {}, double seconds = 60);

} // namespace screentest
