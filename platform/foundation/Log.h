#pragma once

#include <functional>
#include <string_view>

namespace foundation {

// The framework's one log of things that went wrong without stopping anything: a settings file that could
// not be read, a strings-table line that was skipped. Tests and fuzzers lower the level (or capture the
// lines with a sink) so that expected warnings stay quiet.
class Log {
public:
    enum class Level { debug, info, warning, error, off };
    using Sink = std::function<void(Level, std::string_view message)>;

    static Level level();
    static void setLevel(Level level);
    // Replaces the default sink (standard error); an empty sink restores it.
    static void setSink(Sink sink);

    static void debug(std::string_view message) { write(Level::debug, message); }
    static void info(std::string_view message) { write(Level::info, message); }
    static void warning(std::string_view message) { write(Level::warning, message); }
    static void error(std::string_view message) { write(Level::error, message); }
    static void write(Level level, std::string_view message);
};

} // namespace foundation
