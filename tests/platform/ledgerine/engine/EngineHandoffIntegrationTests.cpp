// The engine process a launcher starts ahead of the program, and what the program accepts of it.
#include "FileTags.h"
#include "Fixtures.h"

#include <ledgerine/engine/EngineHandoff.h>
#include <ledgerine/engine/ExifToolEngine.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace engine_handoff_integration_tests {

using namespace ledgerine;
using ledgerine::testing::tagIn;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> defaultArguments = EngineHandoff::arguments();

bool isOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

// Launches as the launcher does and returns what it named.
EngineHandoff::Process launched(const char* photo = nullptr) {
    EXPECT_TRUE(EngineHandoff::launch(photo));
    const char* value = std::getenv(EngineHandoff::environmentName);
    EngineHandoff::Process process;
    if (value)
        std::sscanf(value, "%d %d %d %d", &process.pid, &process.ends.input, &process.ends.output,
                    &process.ends.errors);
    return process;
}

// Waits, a bounded while (the server's start on a busy machine), until the process has written at least
// `bytes` that nobody has read yet.
bool outputWaiting(int fd, int bytes) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        int available = 0;
        if (::ioctl(fd, FIONREAD, &available) == 0 && available >= bytes) return true;
        ::usleep(5000);
    }
    return false;
}

void end(const EngineHandoff::Process& process) {
    killAndCollect(process.pid);
    closeEnds(process.ends);
}

} // namespace

TEST(EngineHandoff, theEngineTakesOverTheLaunchedProcessAndReadsWithIt) {
    const fs::path folder = fixtures::freshFolder("engine-handoff");
    const fs::path path = folder / "a.jpg";
    fixtures::writeFile(path, fixtures::bytes(fixtures::jpeg8x8));
    // Claimed before the server runs, or, as when the program loads slowly, once it has answered its start
    // check (and so moved its answers off its standard output).
    for (const bool serverRuns : {false, true}) {
        SCOPED_TRACE(serverRuns ? "claimed once the server runs" : "claimed at once");
        const EngineHandoff::Process process = launched();
        ASSERT_GT(process.pid, 0);
        if (serverRuns) {
            ASSERT_TRUE(outputWaiting(process.ends.output, 1));
        }
        EngineHandoff::claim();
        EXPECT_EQ(std::getenv(EngineHandoff::environmentName), nullptr) << "no later child inherits the name";
        for (int fd : {process.ends.input, process.ends.output, process.ends.errors})
            EXPECT_EQ(::fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC) << "nor the pipes";

        ExifToolEngine engine;
        EXPECT_EQ(tagIn(engine.read(path), "File:FileType").raw.text, "JPEG");
        EXPECT_EQ(engine.processIDs(), std::vector<pid_t>{process.pid});
        EXPECT_FALSE(EngineHandoff::take(EngineHandoff::program, defaultArguments)) << "taken once only";
    }
}

// The launched server comes with spare streams, one for each further processor the program may use: the
// pool that takes it over grows from it, rather than with servers that load the library anew.
TEST(EngineHandoff, thePoolGrowsFromTheLaunchedProcess) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    if (CPU_COUNT(&allowed) < 2) GTEST_SKIP() << "one processor: the launcher gives no spares";
    const fs::path folder = fixtures::freshFolder("engine-handoff-growth");
    const fs::path path = folder / "a.jpg";
    fixtures::writeFile(path, fixtures::bytes(fixtures::jpeg8x8));

    const EngineHandoff::Process process = launched();
    EngineHandoff::claim();
    ExifToolEngine::Options options;
    options.poolSize = 2;
    options.growth.after = std::chrono::milliseconds(1);
    // Processes that seem to run all the time they are busy.
    options.processorTime = [](pid_t) { return std::chrono::steady_clock::now().time_since_epoch(); };
    ExifToolEngine engine(options);
    for (int round = 0; round < 20 && engine.processIDs().size() < 2; ++round) {
        std::vector<std::future<std::string>> reads;
        for (int index = 0; index < 16; ++index)
            reads.push_back(std::async(std::launch::async,
                                       [&] { return tagIn(engine.read(path), "File:FileType").raw.text; }));
        for (auto& read : reads)
            EXPECT_EQ(read.get(), "JPEG");
    }
    const std::vector<pid_t> all = engine.processIDs();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NE(std::find(all.begin(), all.end(), process.pid), all.end());
    EXPECT_NE(fixtures::commandLine(process.pid).find(std::string("--spare") + '\0'), std::string::npos)
        << fixtures::commandLine(process.pid);
    for (const pid_t pid : all)
        EXPECT_EQ(fixtures::commandLine(pid), fixtures::commandLine(process.pid))
            << "started from the launched server";
}

TEST(EngineHandoff, thePhotoTheLauncherReadAheadIsServedFromThatRead) {
    // The launcher asks for the photo's tags at once; the viewer's own first read of it takes that
    // answer, and a read of another file first drops it.
    const fs::path folder = fixtures::freshFolder("engine-handoff-ahead");
    const fs::path first = folder / "first \"1\".jpg";
    const fs::path second = folder / "second.png";
    fixtures::writeFile(first, fixtures::bytes(fixtures::jpeg8x8));
    fixtures::writeFile(second, fixtures::bytes(fixtures::png1x1));

    for (const bool sameFile : {true, false}) {
        SCOPED_TRACE(sameFile ? "the same photo" : "another photo");
        const EngineHandoff::Process process = launched(first.c_str());
        EngineHandoff::claim();
        // Both answers already wait in the pipe, so the start check's read takes part of the next one.
        ASSERT_TRUE(outputWaiting(process.ends.output, 1000));
        int requests = 0;
        ExifToolEngine::Options options;
        options.poolSize = 1;
        options.didSendRequest = [&](pid_t) { ++requests; };
        ExifToolEngine engine(options);
        const fs::path asked = sameFile ? first : second;
        EXPECT_EQ(tagIn(engine.read(asked), "System:FileName").raw.text, asked.filename().string());
        EXPECT_EQ(requests, sameFile ? 0 : 1);
        EXPECT_EQ(engine.processIDs(), std::vector<pid_t>{process.pid});
        EXPECT_EQ(tagIn(engine.read(first), "File:FileType").raw.text, "JPEG")
            << "later requests go on as usual";
    }
}

TEST(EngineHandoff, onlyTheEngineItWasStartedAsTakesTheProcess) {
    const EngineHandoff::Process process = launched();
    EngineHandoff::claim();
    EXPECT_FALSE(EngineHandoff::take(EngineHandoff::program, {"/elsewhere/engine-server.pl"}));
    EXPECT_FALSE(EngineHandoff::take("/usr/bin/perl", defaultArguments));
    const auto taken = EngineHandoff::take(EngineHandoff::program, defaultArguments);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->pid, process.pid);
    end(*taken);
}

TEST(EngineHandoff, aProcessThatEndedBeforeItIsTakenIsNotHandedOn) {
    const EngineHandoff::Process process = launched();
    EngineHandoff::claim();
    ::kill(process.pid, SIGKILL);
    // The ended child stays uncollected until take looks, which is what take must notice.
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(process.pid), &info, WEXITED | WNOWAIT), 0);
    EXPECT_FALSE(EngineHandoff::take(EngineHandoff::program, defaultArguments));
    EXPECT_FALSE(isOpen(process.ends.input)) << "its pipes are closed";
}

TEST(EngineHandoff, whatIsNotItsOwnChildsPipesIsRefusedAndLeftAlone) {
    int pipes[2][2];
    ASSERT_EQ(::pipe(pipes[0]), 0);
    ASSERT_EQ(::pipe(pipes[1]), 0);
    const int file = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(file, 0);
    // A child that is not an engine, for the rows that need a real child.
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    const int in = pipes[0][1], out = pipes[0][0], err = pipes[1][0];
    const std::string own = std::to_string(child);
    const struct {
        std::string value;
        const char* why;
    } rows[] = {
        {"garbage", "not four numbers"},
        {own + " " + std::to_string(in) + " " + std::to_string(out), "three numbers"},
        {own + " " + std::to_string(in) + " " + std::to_string(out) + " " + std::to_string(err) + " 9",
         "five numbers"},
        {std::to_string(::getppid()) + " " + std::to_string(in) + " " + std::to_string(out) + " " +
             std::to_string(err),
         "another process's id"},
        {own + " " + std::to_string(file) + " " + std::to_string(out) + " " + std::to_string(err),
         "a file, not a pipe"},
        {own + " " + std::to_string(out) + " " + std::to_string(in) + " " + std::to_string(err),
         "pipe ends swapped"},
        {own + " " + std::to_string(in) + " " + std::to_string(out) + " " + std::to_string(out),
         "one pipe twice"},
        {own + " 1 " + std::to_string(out) + " " + std::to_string(err), "the standard output"},
        {own + " " + std::to_string(in) + " " + std::to_string(out) + " " + std::to_string(err),
         "its own child, but pipes that are not the child's standard streams"},
    };
    for (const auto& row : rows) {
        ::setenv(EngineHandoff::environmentName, row.value.c_str(), 1);
        EngineHandoff::claim();
        EXPECT_EQ(std::getenv(EngineHandoff::environmentName), nullptr) << row.why;
        EXPECT_FALSE(EngineHandoff::take(EngineHandoff::program, defaultArguments)) << row.why;
        for (int fd : {in, out, err, file})
            EXPECT_TRUE(isOpen(fd)) << row.why;
        EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), 0) << row.why << ": the child still runs";
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    for (int fd : {pipes[0][0], pipes[0][1], pipes[1][0], pipes[1][1], file})
        ::close(fd);
}

} // namespace engine_handoff_integration_tests
