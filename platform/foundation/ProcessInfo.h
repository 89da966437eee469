#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

namespace foundation {

// Facts about the running process. The processors it may use are fewer than the machine's when its
// affinity mask leaves some out (taskset, a CPU set) or its control group's CPU quota gives it less time
// than those processors have (a container, a CI runner): every pool and fan-out takes its width from
// activeProcessorCount(), so that a process held to two processors does not start eight workers that
// only wait for each other.
class ProcessInfo {
public:
    static ProcessInfo& processInfo();

    // The machine's processors that are online.
    std::size_t processorCount() const;
    // The processors the calling thread may run on, bounded by the control group's CPU quota (rounded
    // up); at least one. Read anew at each call: affinity and quota can change while the process runs.
    std::size_t activeProcessorCount() const;

    // The tightest CPU quota of the process's control group and the groups above it, in processors
    // (1.5 for 150 ms in every 100 ms), from the control group files under `root` (normally "/":
    // proc/self/cgroup, proc/self/mountinfo and the cgroup v2 or v1 file systems they name). None when
    // no group sets a quota.
    static std::optional<double> cpuQuota(const std::filesystem::path& root);
    // The processors a process may use given its affinity mask's count and its control group files.
    static std::size_t activeProcessorCount(std::size_t affinityCount, const std::filesystem::path& root);

    // The machine's processors that its load leaves idle: those online less the load average of the last
    // minute (rounded), none when the load fills them. All of them when the load cannot be read.
    std::size_t idleProcessorCount() const;
    // The load average of the last minute, from `root`/proc/loadavg.
    static std::optional<double> loadAverage(const std::filesystem::path& root);
    static std::size_t idleProcessorCount(std::size_t processors, std::optional<double> load);

private:
    ProcessInfo() = default;
};

} // namespace foundation
