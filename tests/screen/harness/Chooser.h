#pragma once

#include "ScreenDump.h"

#include <optional>
#include <string>

namespace screentest {

class ScreenProgram;
class XDisplay;

// The desktop's file chooser as the dump shows it: its window, and the text of its focused field (the
// location or the name); null and empty while none shows.
const nlohmann::json* chooser(const ScreenDump& dump);
std::string chooserText(const ScreenDump& dump);
// Whether a chooser shows and has the keyboard: what a person waits for before typing into it.
bool chooserAsks(const ScreenDump& dump);

// Opens the chooser's location field with Ctrl-L, as a person does to type a path, and waits until it
// shows; the dump that shows it, or none within the time.
std::optional<ScreenDump> openLocationField(ScreenProgram& program, XDisplay& display,
                                            const ScreenDump& before);

// Types into the chooser's focused field and waits, as a person looks before pressing Return, until it
// shows the text (a completion GTK offers may follow it) and the accept button can be pressed; the dump
// that shows it, or none within the time.
std::optional<ScreenDump> typeInChooser(ScreenProgram& program, XDisplay& display, const ScreenDump& before,
                                        const std::string& text);

} // namespace screentest
