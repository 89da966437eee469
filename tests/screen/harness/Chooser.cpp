/*
 * Reads a file chooser's state out of screen dumps and drives it by keyboard. The two readers and
 * both waits go through the same window lookup, so a dump without a chooser gives empty, false or
 * keep waiting. Each driver sends its keys first, then accepts only a dump newer than the one
 * passed in.
 */
#include "Chooser.h"

#include "ScreenProgram.h"
#include "XDisplay.h"

namespace screentest {

const nlohmann::json* chooser(const ScreenDump& dump) {
    return dump.window("chooser");
}

std::string chooserText(const ScreenDump& dump) {
    const auto* shown = chooser(dump);
    return shown ? shown->value("focusedText", std::string()) : std::string();
}

bool chooserAsks(const ScreenDump& dump) {
    const auto* shown = chooser(dump);
    return shown && shown->value("key", false);
}

std::optional<ScreenDump> openLocationField(ScreenProgram& program, XDisplay& display,
                                            const ScreenDump& before) {
    display.key("l", {"Control_L"});
    return program.waitForNewerDump(before, [](const ScreenDump& later) {
        const auto* shown = chooser(later);
        return shown && shown->contains("focusedText");
    });
}

std::optional<ScreenDump> typeInChooser(ScreenProgram& program, XDisplay& display, const ScreenDump& before,
                                        const std::string& text) {
    display.type(text);
    return program.waitForNewerDump(before, [&](const ScreenDump& later) {
        const auto* shown = chooser(later);
        // The prefix test allows a completion after the typed text: typing "/tmp/a" matches a
        // field showing "/tmp/a.json".
        return shown && chooserText(later).rfind(text, 0) == 0 && shown->value("acceptEnabled", false);
    });
}

} // namespace screentest
