/*
 * Waits for a folder to hold something by pairing an inotify watch with a caller's search. Events
 * serve only as a wake-up: their content is thrown away and the search looks at the folder afresh
 * each time. The search runs at least once, even with no time left.
 */
#include "FolderWait.h"

#include <chrono>
#include <poll.h>
#include <stdexcept>
#include <sys/inotify.h>
#include <unistd.h>

namespace screentest {

std::optional<std::filesystem::path>
waitForFolderChange(const std::string& folder, double seconds,
                    const std::function<std::optional<std::filesystem::path>()>& find) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(seconds));
    // Non-blocking, so that the draining loop below ends when the queue is empty instead of
    // hanging.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 ||
        ::inotify_add_watch(watch, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE) < 0) {
        if (watch >= 0) ::close(watch);
        throw std::runtime_error("cannot watch " + folder);
    }
    std::optional<std::filesystem::path> found;
    // Watched first, then looked at: a change between the two is not missed.
    while (!(found = find())) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd entry{watch, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0) break;
        // Empties the queue, as leftover events would make the next poll return at once. A burst
        // of changes so costs one new search.
        char buffer[4096];
        while (::read(watch, buffer, sizeof buffer) > 0) {
        }
    }
    ::close(watch);
    return found;
}

std::optional<std::filesystem::path> waitForFileIn(const std::string& folder, const std::string& extension,
                                                   double seconds) {
    return waitForFolderChange(folder, seconds, [&]() -> std::optional<std::filesystem::path> {
        // The size check passes over a file just created and still empty; the event for its
        // closing after writing brings another look. With several matches, the directory's own
        // order decides.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == extension && entry.file_size() > 0) return entry.path();
        return std::nullopt;
    });
}

} // namespace screentest
