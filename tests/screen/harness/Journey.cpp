#include "Journey.h"

#include "ProcessWait.h"
#include "ScreenProgram.h"
#include "XDisplay.h"

#include <graphics/ImageCodec.h>

#include <sstream>

namespace screentest {

bool showsTheExtensionTable(const ScreenDump& dump) {
    const auto* table = dump.find(ScreenDump::outlet("valueTableView").in("window"));
    return table && ScreenDump::rowCount(*table) > 3;
}

std::optional<ScreenDump> clickAndWait(ScreenProgram& program, XDisplay& display, const ScreenDump& dump,
                                       const ScreenDump::Query& query,
                                       const std::function<bool(const ScreenDump&)>& holds, double seconds) {
    const auto* view = dump.find(query);
    if (!view) return std::nullopt;
    display.click(ScreenDump::clickPoint(*view));
    return program.waitForNewerDump(dump, holds, seconds);
}

void waitUntilStill(ScreenProgram& program) {
    for (int round = 0; round < 20 && program.dumpWrittenWithin(1); ++round) {
    }
}

void writeScreenPicture(XDisplay& display, const graphics::Rect& rect, const std::string& path) {
    graphics::writeImageData(path, graphics::encodePNG(display.capture(rect)));
}

std::vector<nlohmann::json> printedJSON(const std::string& log) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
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
    const bool well = ending == Ending::clean ? endedCleanly(*status, program.log()) : *status == 0;
    if (!well)
        return ::testing::AssertionFailure() << "the program ended with status " << *status << "\n"
                                             << program.log();
    for (pid_t engine : engines)
        if (!waitForExit(engine, 30))
            return ::testing::AssertionFailure() << "engine process " << engine << " was left behind";
    return ::testing::AssertionSuccess();
}

} // namespace screentest
