#pragma once

#include "ScreenDump.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace screentest {

class Desktop;
class XServer;

// The program under test, run as a person runs it (the velloran-photos command) on a test's X server,
// with GDK_BACKEND=x11, NO_AT_BRIDGE=1, fresh settings and data folders, none of the running session's
// theme, scrolling switch or bus, and the view dump switched on (VL_SCREEN_DUMP). Its output goes to a
// log file in the test's folder. Ended, by its pid, with the object unless it ended by itself.
class ScreenProgram {
public:
    struct Options {
        std::vector<std::string> arguments;
        // Added to (or replacing) the environment; VL_HIDE_CARET=1, for one, keeps pictures steady.
        std::map<std::string, std::string> environment;
        // Run in the fresh folder before the program starts: what a test plants there.
        std::function<void(const std::string& folder)> prepare{};
    };

    // `folder` is made fresh for the run: the dump, the log, the settings and data live there.
    ScreenProgram(const XServer& server, const std::string& folder, const Options& options);
    // On a desktop: with what it adds to the environment (its session bus), which the options' own
    // entries override.
    ScreenProgram(const Desktop& desktop, const std::string& folder, const Options& options);
    ~ScreenProgram();
    ScreenProgram(const ScreenProgram&) = delete;
    ScreenProgram& operator=(const ScreenProgram&) = delete;

    pid_t pid() const { return m_pid; }
    const std::string& folder() const { return m_folder; }
    std::string log() const;

    // The newest dump once one exists that holds; waits on the dump's folder (inotify), within the limit,
    // and no longer than the program runs.
    std::optional<ScreenDump> waitForDump(const std::function<bool(const ScreenDump&)>& holds,
                                          double seconds = 60);
    // A dump newer than the one given, that holds.
    std::optional<ScreenDump> waitForNewerDump(const ScreenDump& than,
                                               const std::function<bool(const ScreenDump&)>& holds,
                                               double seconds = 60);
    // Whether any dump is written within the time: an idle program writes none.
    bool dumpWrittenWithin(double seconds);

    // User and system CPU seconds the program has used so far, from /proc.
    double cpuSeconds() const;
    // The processes the program started (the metadata engine), by pid.
    std::vector<pid_t> children() const;
    // Every process below the program, children first: the engine's later servers are forked from its first.
    std::vector<pid_t> descendants() const;
    // Waits (bounded) for the program to end by itself; its exit status, or none.
    std::optional<int> waitForExit(double seconds = 60);

private:
    std::optional<ScreenDump> readDump() const;
    std::string m_folder;
    std::string m_dumpPath;
    pid_t m_pid{-1};
    bool m_ended{false};
    int m_watch{-1};
    // Readable once the program has ended (a pidfd).
    int m_exited{-1};
};

// Whether a program ended well: with status 0, or with LeakSanitizer's status and a report of leaks that
// are all GLib's and GTK's own, as the sanitised build finds now and then once the desktop's file chooser
// has run (the table of GLib's interned strings, left behind when the chooser's strings make it grow, and
// a string of the chooser's freed by none of its callbacks). A leak with a frame of ours fails: every frame
// must be the sanitiser's or a system library's.
bool endedCleanly(int status, const std::string& log);

} // namespace screentest
