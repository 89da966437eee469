#pragma once

#include <ledgerine/engine/EngineHandoff.h>
#include <ledgerine/engine/ExifToolEngine.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ledgerine::fixtures {

// Stops the engine's server inside its next write at a point the server finds itself ("made": its
// temporary exists; "half": half the photo is in it; "renaming": the copy is whole, about to take the
// photo's name; "renamed": it has), then acts on the stopped process: kills it, or lets it go on. Arm it,
// then write through an engine made with its options (or a server started with its arguments). The pipes
// live in their own folder, so that the photo's folder holds only what the write left there.
class WriteStopPoint {
public:
    using Action = std::function<void(pid_t)>;

    WriteStopPoint(const std::filesystem::path& folder, std::string point)
        : m_state(std::make_shared<State>()), m_point(std::move(point)) {
        std::filesystem::create_directories(folder);
        m_state->said = folder / ("stop-" + m_point);
        const std::filesystem::path resume = m_state->said.string() + ".resume";
        std::filesystem::remove(m_state->said);
        std::filesystem::remove(resume);
        if (::mkfifo(m_state->said.c_str(), 0600) == 0 && ::mkfifo(resume.c_str(), 0600) == 0) {
            m_state->reader = ::open(m_state->said.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            // Held open, so that a line written to it waits for the server however late it looks.
            m_state->resume = ::open(resume.c_str(), O_RDWR | O_CLOEXEC);
        }
    }
    ~WriteStopPoint() {
        for (int fd : {m_state->reader, m_state->resume})
            if (fd >= 0) ::close(fd);
        std::filesystem::remove(m_state->said);
        std::filesystem::remove(m_state->said.string() + ".resume");
    }
    WriteStopPoint(const WriteStopPoint&) = delete;
    WriteStopPoint& operator=(const WriteStopPoint&) = delete;

    std::vector<std::string> serverArguments() const {
        return {EngineHandoff::arguments().front(), "--pause-at", m_point, m_state->said.string()};
    }

    ExifToolEngine::Options options() const {
        ExifToolEngine::Options options;
        options.poolSize = 1;
        options.programArguments = serverArguments();
        options.didSendRequest = [state = m_state](pid_t pid) { state->reach(pid); };
        return options;
    }

    // The next write stops at the point, and `action` gets the stopped process; a kill by default.
    void arm(Action action = [](pid_t pid) { ::kill(pid, SIGKILL); }) {
        m_state->action = std::move(action);
        m_state->armed = true;
    }
    // For a server started by hand: waits until the armed write stops, then acts.
    void reach(pid_t pid) { m_state->reach(pid); }
    // Lets a stopped server go on.
    void resume() const { [[maybe_unused]] const ssize_t written = ::write(m_state->resume, "go\n", 3); }
    // Whether the server stopped at the point.
    bool reached() const { return m_state->reached; }

private:
    struct State {
        std::filesystem::path said;
        int reader{-1};
        int resume{-1};
        Action action;
        std::atomic<bool> armed{false};
        std::atomic<bool> reached{false};

        void reach(pid_t pid) {
            if (!armed.exchange(false)) return;
            // A time limit keeps a write that never gets there from hanging the test.
            pollfd entry{reader, POLLIN, 0};
            char line[32];
            if (::poll(&entry, 1, 20000) != 1 || ::read(reader, line, sizeof line) <= 0) return;
            // Spoken once: later processes find no pipe and do not stop.
            std::filesystem::remove(said);
            reached = true;
            action(pid);
        }
    };
    std::shared_ptr<State> m_state;
    std::string m_point;
};

} // namespace ledgerine::fixtures
