// The environment a spawned engine process gets.
#include <ledgerine/engine/PipedSpawn.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace piped_spawn_tests {

using namespace ledgerine;

namespace {

constexpr char heapTunables[] = "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=16777216";
// The child's tunables, the other variable, and how many times the tunables are set.
constexpr char printEnvironment[] =
    R"sh(printf '%s|%s|%s' "$GLIBC_TUNABLES" "$VL_SPAWN_TEST_MARK" "$(env | grep -c '^GLIBC_TUNABLES=')")sh";

// Sets or removes a variable for one test, and puts back what was there.
class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedVariable() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// What the shell line prints, run through spawnPiped; bounded.
std::string spawnedOutput(const char* line) {
    char shell[] = "/bin/sh";
    char dashC[] = "-c";
    std::string text = line;
    char* argv[] = {shell, dashC, text.data(), nullptr};
    pid_t pid = -1;
    PipeEnds ends;
    EXPECT_EQ(spawnPiped(shell, argv, pid, ends), 0);
    if (pid <= 0) return {};
    ::close(ends.input);
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd fd{ends.output, POLLIN, 0};
        if (::poll(&fd, 1, 1000) <= 0) continue;
        char buffer[512];
        const ssize_t got = ::read(ends.output, buffer, sizeof buffer);
        if (got <= 0) break;
        output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(ends.output);
    ::close(ends.errors);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return output;
}

} // namespace

TEST(PipedSpawnTests, TheChildsHeapIsTunedAndTheEnvironmentsOwnTunablesWin) {
    struct Case {
        std::optional<std::string> given;
        std::string expected;
    };
    const Case cases[] = {
        {std::nullopt, heapTunables},
        {"", heapTunables},
        {"glibc.malloc.top_pad=0", std::string(heapTunables) + ":glibc.malloc.top_pad=0"},
    };
    for (const auto& [given, expected] : cases) {
        SCOPED_TRACE(given.value_or("(unset)"));
        ScopedVariable tunables("GLIBC_TUNABLES", given);
        ScopedVariable other("VL_SPAWN_TEST_MARK", "kept as it is");
        EXPECT_EQ(spawnedOutput(printEnvironment), expected + "|kept as it is|1");
        // This process's own environment is left as it was.
        if (given)
            EXPECT_STREQ(std::getenv("GLIBC_TUNABLES"), given->c_str());
        else
            EXPECT_EQ(std::getenv("GLIBC_TUNABLES"), nullptr);
    }
}

} // namespace piped_spawn_tests
