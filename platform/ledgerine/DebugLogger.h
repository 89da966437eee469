#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace ledgerine {

// The one log of the framework and of the system above it: what went wrong without stopping anything (a
// tag set that was not saved, a stored set that could not be read). A message is handed over as a
// function, built only when the logger writes it. Tests and fuzzers capture the lines with a sink or turn
// the logger off. Safe to use from any thread.
class DebugLogger {
public:
    using MessageBuilder = std::function<std::string()>;
    using Sink = std::function<void(std::string_view message)>;

    static DebugLogger& shared();

    void log(const MessageBuilder& message);

    bool isEnabled() const;
    void setEnabled(bool enabled);
    // Replaces the default sink (the foundation log, as a warning); an empty sink restores it.
    void setSink(Sink sink);

private:
    DebugLogger() = default;

    mutable std::mutex m_mutex;
    bool m_enabled{true};
    Sink m_sink;
};

} // namespace ledgerine
