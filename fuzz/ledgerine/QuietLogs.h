#pragma once

#include <foundation/Log.h>
#include <ledgerine/DebugLogger.h>

// Log lines for each rejected input would drown the fuzzer's own output.
inline void quietLogs() {
    static const bool quiet = [] {
        foundation::Log::setLevel(foundation::Log::Level::off);
        ledgerine::DebugLogger::shared().setEnabled(false);
        return true;
    }();
    (void)quiet;
}
