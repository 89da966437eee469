#include <ledgerine/DebugLogger.h>

#include <foundation/Log.h>

namespace ledgerine {

DebugLogger& DebugLogger::shared() {
    static DebugLogger logger;
    return logger;
}

void DebugLogger::log(const MessageBuilder& message) {
    Sink sink;
    {
        std::lock_guard lock(m_mutex);
        if (!m_enabled) return;
        sink = m_sink;
    }
    // Built and written outside the lock: the message may take a while, and a sink may log again.
    std::string text = message();
    if (sink)
        sink(text);
    else
        foundation::Log::warning("[Ledgerine] " + text);
}

bool DebugLogger::isEnabled() const {
    std::lock_guard lock(m_mutex);
    return m_enabled;
}

void DebugLogger::setEnabled(bool enabled) {
    std::lock_guard lock(m_mutex);
    m_enabled = enabled;
}

void DebugLogger::setSink(Sink sink) {
    std::lock_guard lock(m_mutex);
    m_sink = std::move(sink);
}

} // namespace ledgerine
