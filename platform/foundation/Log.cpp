#include <foundation/Log.h>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace foundation {

namespace {

std::atomic<Log::Level> g_level{Log::Level::warning};

std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

Log::Sink& sink() {
    static Log::Sink value;
    return value;
}

const char* levelName(Log::Level level) {
    switch (level) {
    case Log::Level::debug:
        return "debug";
    case Log::Level::info:
        return "info";
    case Log::Level::warning:
        return "warning";
    case Log::Level::error:
        return "error";
    case Log::Level::off:
        break;
    }
    return "off";
}

} // namespace

Log::Level Log::level() {
    return g_level.load();
}

void Log::setLevel(Level level) {
    g_level.store(level);
}

void Log::setSink(Sink newSink) {
    std::lock_guard lock(sinkMutex());
    sink() = std::move(newSink);
}

void Log::write(Level level, std::string_view message) {
    if (level == Level::off || level < g_level.load()) return;
    std::lock_guard lock(sinkMutex());
    if (sink()) {
        sink()(level, message);
        return;
    }
    std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(message.size()), message.data());
}

} // namespace foundation
