#include "ScreenProgram.h"

#include "Desktop.h"
#include "ProcessWait.h"
#include "XServer.h"

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

extern char** environ;

namespace screentest {

namespace {

// The status a run that leaks ends with, which the program's own never take.
constexpr int leakStatus = 23;

constexpr const char* dumpName = "dump.json";

std::chrono::steady_clock::time_point deadlineAfter(double seconds) {
    return std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double>(seconds));
}

int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

// Fields of /proc/PID/stat after the command's name, which may hold spaces.
std::vector<std::string> statFields(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    std::vector<std::string> fields;
    auto close = line.rfind(')');
    if (close == std::string::npos) return fields;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    while (rest >> field)
        fields.push_back(field);
    return fields;
}

// The processes the process started, by pid.
std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const auto name = entry.path().filename().string();
        if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
        const auto fields = statFields(static_cast<pid_t>(std::stol(name)));
        // The parent's pid is the 4th field, the 2nd after the name.
        if (fields.size() > 1 && std::stol(fields[1]) == parent)
            found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
}

} // namespace

ScreenProgram::ScreenProgram(const XServer& server, const std::string& folder, const Options& options)
    : m_folder(folder), m_dumpPath(folder + "/" + dumpName) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/config");
    std::filesystem::create_directories(folder + "/data");
    if (options.prepare) options.prepare(folder);
    m_watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_watch < 0 || ::inotify_add_watch(m_watch, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0)
        throw std::runtime_error("cannot watch " + folder);

    std::map<std::string, std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (equals) environment[std::string(*entry, static_cast<std::size_t>(equals - *entry))] = equals + 1;
    }
    environment.erase("WAYLAND_DISPLAY");
    // The look comes from the test's own desktop, never from the session that runs the tests; so does the
    // session bus, on which programs of tests side by side would hand their photos to each other.
    for (const char* look : {"GTK_THEME", "GTK_OVERLAY_SCROLLING", "DBUS_SESSION_BUS_ADDRESS"})
        environment.erase(look);
    environment["DISPLAY"] = server.display();
    environment["GDK_BACKEND"] = "x11";
    environment["NO_AT_BRIDGE"] = "1";
    // No desktop session here: settings stay in memory and file choosers in the process.
    environment["GSETTINGS_BACKEND"] = "memory";
    environment["GTK_USE_PORTAL"] = "0";
    environment["VL_SCREEN_DUMP"] = m_dumpPath;
    environment["XDG_CONFIG_HOME"] = folder + "/config";
    environment["XDG_DATA_HOME"] = folder + "/data";
    // Built with the sanitizers, the program checks for leaks as it ends: the system libraries' own are
    // suppressed as in every test, also where the test runs outside CTest, so that what it reports is ours.
    // It ends with a status of leaks' own, which endedCleanly tells from the program's.
    if (!environment.contains("LSAN_OPTIONS"))
        environment["LSAN_OPTIONS"] = "suppressions=" VL_SOURCE_DIR "/cmake/lsan.supp:print_suppressions=0";
    environment["LSAN_OPTIONS"] += ":exitcode=" + std::to_string(leakStatus);
    for (const auto& [name, value] : options.environment)
        environment[name] = value;
    std::vector<std::string> variables;
    for (const auto& [name, value] : environment)
        variables.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    std::vector<std::string> args = {VL_HOST_COMMAND};
    args.insert(args.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    const std::string logPath = folder + "/log.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const int spawned = ::posix_spawn(&m_pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + args[0]);
    m_exited = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
}

namespace {

ScreenProgram::Options onDesktop(const Desktop& desktop, ScreenProgram::Options options) {
    for (auto& [name, value] : desktop.environment())
        options.environment.emplace(name, value);
    return options;
}

} // namespace

ScreenProgram::ScreenProgram(const Desktop& desktop, const std::string& folder, const Options& options)
    : ScreenProgram(desktop.server(), folder, onDesktop(desktop, options)) {}

ScreenProgram::~ScreenProgram() {
    if (!m_ended) {
        // What it started goes with it: the engine ends when its parent does.
        endProcess(m_pid);
    }
    if (m_watch >= 0) ::close(m_watch);
    if (m_exited >= 0) ::close(m_exited);
}

std::string ScreenProgram::log() const {
    std::ifstream in(m_folder + "/log.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<ScreenDump> ScreenProgram::readDump() const {
    std::ifstream in(m_dumpPath);
    if (!in) return std::nullopt;
    auto parsed = nlohmann::json::parse(in, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return ScreenDump(std::move(parsed));
}

std::optional<ScreenDump> ScreenProgram::waitForDump(const std::function<bool(const ScreenDump&)>& holds,
                                                     double seconds) {
    const auto deadline = deadlineAfter(seconds);
    for (;;) {
        if (auto dump = readDump(); dump && holds(*dump)) return dump;
        // The next rename of the dump into the folder, the program's end (it writes no more), or the
        // deadline.
        bool renamed = false;
        while (!renamed) {
            pollfd entries[2] = {{m_watch, POLLIN, 0}, {m_exited, POLLIN, 0}};
            if (::poll(entries, m_exited >= 0 ? 2 : 1, millisecondsUntil(deadline)) <= 0) return std::nullopt;
            if (entries[1].revents & POLLIN) {
                auto last = readDump();
                return last && holds(*last) ? last : std::nullopt;
            }
            alignas(inotify_event) char buffer[4096];
            ssize_t length;
            while ((length = ::read(m_watch, buffer, sizeof buffer)) > 0) {
                for (char* at = buffer; at < buffer + length;) {
                    auto* event = reinterpret_cast<inotify_event*>(at);
                    if (event->len && std::strcmp(event->name, dumpName) == 0) renamed = true;
                    at += sizeof(inotify_event) + event->len;
                }
            }
        }
    }
}

std::optional<ScreenDump> ScreenProgram::waitForNewerDump(const ScreenDump& than,
                                                          const std::function<bool(const ScreenDump&)>& holds,
                                                          double seconds) {
    const auto serial = than.serial();
    return waitForDump([&](const ScreenDump& dump) { return dump.serial() > serial && holds(dump); },
                       seconds);
}

bool ScreenProgram::dumpWrittenWithin(double seconds) {
    auto before = readDump();
    const auto serial = before ? before->serial() : 0;
    return waitForDump([&](const ScreenDump& dump) { return dump.serial() != serial; }, seconds).has_value();
}

double ScreenProgram::cpuSeconds() const {
    const auto fields = statFields(m_pid);
    // utime and stime, the 14th and 15th fields, the 12th and 13th after the name.
    if (fields.size() < 13) return -1;
    const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
    return (std::stod(fields[11]) + std::stod(fields[12])) / ticks;
}

std::vector<pid_t> ScreenProgram::children() const {
    return childrenOf(m_pid);
}

std::vector<pid_t> ScreenProgram::descendants() const {
    std::vector<pid_t> found = childrenOf(m_pid);
    for (std::size_t index = 0; index < found.size(); ++index) {
        const auto below = childrenOf(found[index]);
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}

std::optional<int> ScreenProgram::waitForExit(double seconds) {
    if (!screentest::waitForExit(m_pid, seconds)) return std::nullopt;
    m_ended = true;
    const int status = reap(m_pid);
    return status;
}

bool endedCleanly(int status, const std::string& log) {
    if (status == 0) return true;
    const auto leaks = log.find("ERROR: LeakSanitizer: detected memory leaks");
    if (status != leakStatus || leaks == std::string::npos ||
        log.find("ERROR: AddressSanitizer") != std::string::npos)
        return false;
    std::istringstream report(log.substr(leaks));
    bool framed = false;
    for (std::string line; std::getline(report, line);) {
        const auto hash = line.find_first_not_of(' ');
        if (hash == std::string::npos || line[hash] != '#') continue;
        framed = true;
        const bool systems =
            line.find("(/lib/") != std::string::npos || line.find("(/usr/lib/") != std::string::npos ||
            line.find("(/lib64/") != std::string::npos || line.find("libsanitizer/") != std::string::npos ||
            line.find("elf/dl-init.c") != std::string::npos;
        if (!systems) return false;
    }
    return framed;
}

} // namespace screentest
