#pragma once

#include <foundation/Log.h>

// Lowers the log for a test that expects its warnings, and restores it.
class QuietLog {
public:
    QuietLog() : m_previous(foundation::Log::level()) {
        foundation::Log::setLevel(foundation::Log::Level::off);
    }
    ~QuietLog() { foundation::Log::setLevel(m_previous); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

private:
    foundation::Log::Level m_previous;
};
