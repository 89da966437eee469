// Times a command from its start to its first frame on the X server, watched from the X side.
//   velloran-first-frame exit   -- COMMAND ARG...   until the command ends (a plain command's whole run)
//   velloran-first-frame damage -- COMMAND ARG...   until the first damage on a window it maps (its first
//                                                   frame, for a window that draws one frame and rests)
//   velloran-first-frame table  -- COMMAND ARG...   until a window of it shows a table's rows: the first
//                                                   view dump (VL_SCREEN_DUMP, set here) that lists them,
//                                                   which the program writes once that frame has reached
//                                                   the X server (it syncs with the server first)
//   velloran-first-frame another -- COMMAND ARG...  until the program already running, whose view dump
//                                                   VL_SCREEN_DUMP names, shows one window more with a
//                                                   table's rows (the command hands it its photo and ends)
// Prints "first-frame MS" (and, for "table", "first-damage MS": when anything was first drawn; for
// "another", "command-cpu S": the user and system time of the command and what it started), then ends the
// command by its pid. DISPLAY names the X server; nothing else may map windows on it.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double limitSeconds = 60;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool listsRows(const nlohmann::json& views) {
    for (const auto& view : views) {
        if (view.contains("rows") && view["rows"].size() > 3) return true;
        if (view.contains("subviews") && listsRows(view["subviews"])) return true;
    }
    return false;
}

// The windows of the dump that show a table's rows; none when there is no dump.
int windowsWithTables(const std::string& path) {
    std::ifstream in(path);
    auto dump = nlohmann::json::parse(in, nullptr, false);
    if (dump.is_discarded() || !dump.contains("windows")) return 0;
    int count = 0;
    for (const auto& window : dump["windows"])
        if (window.contains("views") && listsRows(window["views"])) ++count;
    return count;
}

bool dumpShowsATable(const std::string& path) {
    std::ifstream in(path);
    auto dump = nlohmann::json::parse(in, nullptr, false);
    if (dump.is_discarded() || !dump.contains("windows")) return false;
    for (const auto& window : dump["windows"])
        if (window.contains("views") && listsRows(window["views"])) return true;
    return false;
}

void end(pid_t pid) {
    ::kill(pid, SIGTERM);
    for (int tries = 0; tries < 200; ++tries) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
        ::poll(nullptr, 0, 50);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// The "another" mode: the running program's dump shows one more window with a table.
int timeAnother(char** command) {
    const char* dumpPath = std::getenv("VL_SCREEN_DUMP");
    if (!dumpPath || !*dumpPath) {
        std::fprintf(stderr, "another: VL_SCREEN_DUMP must name the running program's dump\n");
        return 2;
    }
    const std::string dump = dumpPath;
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ::inotify_add_watch(watch, std::filesystem::path(dump).parent_path().c_str(),
                        IN_MOVED_TO | IN_CLOSE_WRITE);
    const int before = windowsWithTables(dump);
    const auto start = Clock::now();
    pid_t pid = -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = ::posix_spawnp(&pid, command[0], &actions, nullptr, command, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "cannot start %s\n", command[0]);
        return 2;
    }
    std::optional<double> complete;
    std::optional<double> cpu;
    while ((!complete || !cpu) && millisecondsSince(start) < limitSeconds * 1000) {
        pollfd fds[1] = {{watch, POLLIN, 0}};
        ::poll(fds, 1, 20);
        if (!complete && (fds[0].revents & POLLIN)) {
            char buffer[4096];
            while (::read(watch, buffer, sizeof buffer) > 0) {
            }
            if (windowsWithTables(dump) > before) complete = millisecondsSince(start);
        }
        int status = 0;
        rusage usage{};
        if (!cpu && ::wait4(pid, &status, WNOHANG, &usage) == pid) {
            cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                  (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
            // Children it reaped count in its own figure; an engine it left is ended with it.
        }
    }
    if (!cpu) end(pid);
    if (!complete) {
        std::fprintf(stderr, "no new window within %.0f s\n", limitSeconds);
        return 1;
    }
    std::printf("first-frame %.1f\n", *complete);
    if (cpu) std::printf("command-cpu %.3f\n", *cpu);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || std::strcmp(argv[2], "--") != 0) {
        std::fprintf(stderr, "usage: velloran-first-frame exit|damage|table -- COMMAND [ARG...]\n");
        return 2;
    }
    const std::string until = argv[1];
    if (until != "exit" && until != "damage" && until != "table" && until != "another") return 2;
    if (until == "another") return timeAnother(argv + 3);

    Display* display = nullptr;
    int damageEvent = 0;
    int damageError = 0;
    if (until != "exit") {
        display = XOpenDisplay(nullptr);
        if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
            std::fprintf(stderr, "no X server with the DAMAGE extension\n");
            return 2;
        }
        // Told of every window mapped at the top level: with no window manager, the command's own.
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        XSync(display, False);
    }
    std::string folder;
    int watch = -1;
    if (until == "table") {
        char pattern[] = "/tmp/velloran-first-frame-XXXXXX";
        if (!::mkdtemp(pattern)) return 2;
        folder = pattern;
        watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ::inotify_add_watch(watch, folder.c_str(), IN_MOVED_TO);
        ::setenv("VL_SCREEN_DUMP", (folder + "/dump.json").c_str(), 1);
    }

    const auto start = Clock::now();
    pid_t pid = -1;
    // What the command prints is not part of its time on the screen.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = ::posix_spawnp(&pid, argv[3], &actions, nullptr, argv + 3, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[3]);
        return 2;
    }
    if (until == "exit") {
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::printf("first-frame %.1f\n", millisecondsSince(start));
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
    }

    std::optional<double> firstDamage;
    std::optional<double> complete;
    std::vector<Damage> damages;
    while (!complete && millisecondsSince(start) < limitSeconds * 1000) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect) {
                damages.push_back(XDamageCreate(display, event.xmap.window, XDamageReportNonEmpty));
            } else if (event.type == damageEvent + XDamageNotify) {
                auto* notice = reinterpret_cast<XDamageNotifyEvent*>(&event);
                XDamageSubtract(display, notice->damage, None, None);
                if (!firstDamage) {
                    XSync(display, False);
                    firstDamage = millisecondsSince(start);
                    if (until == "damage") complete = firstDamage;
                }
            }
        }
        if (complete) break;
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {watch, POLLIN, 0}};
        ::poll(fds, watch >= 0 ? 2 : 1, 100);
        if (watch >= 0 && (fds[1].revents & POLLIN)) {
            char buffer[4096];
            while (::read(watch, buffer, sizeof buffer) > 0) {
            }
            if (dumpShowsATable(folder + "/dump.json")) complete = millisecondsSince(start);
        }
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "%s ended before its first frame\n", argv[3]);
            return 1;
        }
    }
    end(pid);
    if (!folder.empty()) std::filesystem::remove_all(folder);
    if (!complete) {
        std::fprintf(stderr, "no frame within %.0f s\n", limitSeconds);
        return 1;
    }
    std::printf("first-frame %.1f\n", *complete);
    if (until == "table" && firstDamage) std::printf("first-damage %.1f\n", *firstDamage);
    XCloseDisplay(display);
    return 0;
}
