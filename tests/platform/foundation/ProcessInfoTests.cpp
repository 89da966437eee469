/*
 * Checks how many processors the process may use and how many are idle, mostly from fake system
 * files. Each row writes its files into a fresh temporary folder and passes that folder as the
 * root, so results do not depend on the machine. Quotas are tested first, then how they combine
 * with affinity, then the load average. The last checks ask the real system and so assert bounds,
 * or a count fixed by the affinity guard.
 */
#include <foundation/ProcessInfo.h>

#include "AffinityGuard.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

namespace process_info_tests {

using foundation::ProcessInfo;
namespace fs = std::filesystem;

namespace {

// A fake root holding the files a control group's quota is read from, each given by its path under it.
void writeTree(const fs::path& root, const std::map<std::string, std::string>& files) {
    for (const auto& [path, content] : files) {
        // The paths in the tables have no leading slash: appending an absolute path would discard
        // root and point at the real system files.
        const fs::path file = root / path;
        // An ofstream does not create missing folders, so they have to exist before it opens the
        // file.
        fs::create_directories(file.parent_path());
        // The temporary stream is closed at the end of this statement, so the content is on disk
        // before anything reads it.
        std::ofstream(file) << content;
    }
}

// The fourth field is the part of the hierarchy that is mounted, the fifth where it is mounted.
// The container case changes the fourth to /docker/abc, so the group /docker/abc maps to the mount
// point itself.
const std::string v2Mount = "30 23 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw\n";
// Here the cpu controller shares a mount with cpuacct; the tmpfs and memory lines must be passed
// over when looking for it.
const std::string v1Mounts = "32 23 0:29 / /sys/fs/cgroup rw - tmpfs tmpfs rw,mode=755\n"
                             "33 32 0:30 / /sys/fs/cgroup/cpu,cpuacct rw - cgroup cgroup rw,cpu,cpuacct\n"
                             "34 32 0:31 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n";

} // namespace

// A quota is the allowed time divided by the period: 150000 over 100000 gives 1.5. The smallest
// along the path from the group upwards holds, so a group at "max" under that parent still gets
// 1.5, and 0.5 wins over a parent's 4. With v1 and v2 both present, 1.0 wins over 3.0.
TEST(ProcessInfo, readsTheTightestQuotaOfTheGroupAndTheGroupsAboveIt) {
    const struct {
        const char* name;
        std::map<std::string, std::string> files;
        // nullopt stands for no limit: "max" in v2, -1 in v1, missing files or text that does not
        // parse.
        std::optional<double> quota;
    } cases[] = {
        {"v2, two processors",
         {{"proc/self/mountinfo", v2Mount},
          {"proc/self/cgroup", "0::/ci/job\n"},
          {"sys/fs/cgroup/ci/job/cpu.max", "200000 100000\n"}},
         2.0},
        {"v2, no quota",
         {{"proc/self/mountinfo", v2Mount},
          {"proc/self/cgroup", "0::/ci/job\n"},
          {"sys/fs/cgroup/ci/job/cpu.max", "max 100000\n"}},
         std::nullopt},
        {"v2, the parent's quota holds the unlimited group",
         {{"proc/self/mountinfo", v2Mount},
          {"proc/self/cgroup", "0::/ci/job\n"},
          {"sys/fs/cgroup/ci/cpu.max", "150000 100000\n"},
          {"sys/fs/cgroup/ci/job/cpu.max", "max 100000\n"}},
         1.5},
        {"v2, the group's own quota is tighter than its parent's",
         {{"proc/self/mountinfo", v2Mount},
          {"proc/self/cgroup", "0::/ci/job\n"},
          {"sys/fs/cgroup/ci/cpu.max", "400000 100000\n"},
          {"sys/fs/cgroup/ci/job/cpu.max", "50000 100000\n"}},
         0.5},
        {"v2 in a container, which sees its own group as the hierarchy's root",
         {{"proc/self/mountinfo", "30 23 0:26 /docker/abc /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"},
          {"proc/self/cgroup", "0::/docker/abc\n"},
          {"sys/fs/cgroup/cpu.max", "300000 100000\n"}},
         3.0},
        {"v2 mounted where the path has a blank",
         {{"proc/self/mountinfo", "30 23 0:26 / /run/my\\040groups rw - cgroup2 cgroup2 rw\n"},
          {"proc/self/cgroup", "0::/job\n"},
          {"run/my groups/job/cpu.max", "100000 100000\n"}},
         1.0},
        {"v1, the cpu controller mounted with cpuacct",
         {{"proc/self/mountinfo", v1Mounts},
          {"proc/self/cgroup", "5:memory:/job\n4:cpu,cpuacct:/job\n"},
          {"sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_quota_us", "250000\n"},
          {"sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_period_us", "100000\n"}},
         2.5},
        {"v1, no quota",
         {{"proc/self/mountinfo", v1Mounts},
          {"proc/self/cgroup", "4:cpu,cpuacct:/job\n"},
          {"sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_quota_us", "-1\n"},
          {"sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_period_us", "100000\n"}},
         std::nullopt},
        {"v1 and v2 side by side, the tighter one holds",
         {{"proc/self/mountinfo", v1Mounts + "42 32 0:39 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n"},
          {"proc/self/cgroup", "4:cpu,cpuacct:/job\n0::/job\n"},
          {"sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_quota_us", "100000\n"},
          {"sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_period_us", "100000\n"},
          {"sys/fs/cgroup/unified/job/cpu.max", "300000 100000\n"}},
         1.0},
        {"no control group files", {}, std::nullopt},
        {"a quota file that is not one",
         {{"proc/self/mountinfo", v2Mount},
          {"proc/self/cgroup", "0::/job\n"},
          {"sys/fs/cgroup/job/cpu.max", "lots\n"}},
         std::nullopt},
    };
    for (const auto& entry : cases) {
        // A new folder for each row keeps files of an earlier row from being found by a later one.
        TempFolder folder;
        writeTree(folder.path(), entry.files);
        // Exact comparison works because the expected quotients, such as 0.5 and 2.5, have exact
        // binary forms.
        EXPECT_EQ(ProcessInfo::cpuQuota(folder.path()), entry.quota) << entry.name;
    }
}

// The result is the smaller of the affinity count and the quota rounded up. 150000 over 100000 is
// 1.5 and gives 2; 200001 is just above 2 and gives 3; 0.2 gives 1, not 0. A quota of 8 cannot
// raise an affinity of 2.
TEST(ProcessInfo, activeProcessorsAreTheAffinityMasksBoundedByTheQuotaRoundedUp) {
    const struct {
        std::size_t affinity;
        const char* cpuMax;
        std::size_t active;
    } cases[] = {
        {8, "max 100000", 8},    {8, "150000 100000", 2}, {8, "200000 100000", 2},
        {8, "200001 100000", 3}, {2, "800000 100000", 2}, {8, "20000 100000", 1},
    };
    for (const auto& entry : cases) {
        TempFolder folder;
        writeTree(folder.path(), {{"proc/self/mountinfo", v2Mount},
                                  {"proc/self/cgroup", "0::/job\n"},
                                  {"sys/fs/cgroup/job/cpu.max", entry.cpuMax}});
        EXPECT_EQ(ProcessInfo::activeProcessorCount(entry.affinity, folder.path()), entry.active)
            << entry.affinity << " processors, cpu.max " << entry.cpuMax;
    }
}

TEST(ProcessInfo, idleProcessorsAreThoseTheLastMinutesLoadLeaves) {
    const struct {
        const char* loadavg; // none: no such file
        std::optional<double> load;
        std::size_t idle; // of 8
    } cases[] = {
        {"0.00 0.01 0.05 1/230 4242\n", 0.0, 8},
        {"2.49 9.00 9.00 3/230 4242\n", 2.49, 6},
        {"2.50 0.00 0.00 3/230 4242\n", 2.5, 6},
        {"7.60 1.00 1.00 9/230 4242\n", 7.6, 0},
        {"16.09 8.79 10.24 22/273 26259\n", 16.09, 0},
        {"busy 1.00 1.00 1/2 3\n", std::nullopt, 8},
        {"-1.00 1.00 1.00 1/2 3\n", std::nullopt, 8},
        {"", std::nullopt, 8},
        {nullptr, std::nullopt, 8},
    };
    for (const auto& entry : cases) {
        TempFolder folder;
        // A null entry writes nothing, so the folder has no load file at all.
        if (entry.loadavg) writeTree(folder.path(), {{"proc/loadavg", entry.loadavg}});
        const std::optional<double> load = ProcessInfo::loadAverage(folder.path());
        EXPECT_EQ(load, entry.load) << (entry.loadavg ? entry.loadavg : "no file");
        EXPECT_EQ(ProcessInfo::idleProcessorCount(8, load), entry.idle)
            << (entry.loadavg ? entry.loadavg : "no file");
    }
    // The real load changes from run to run, so just the upper bound can be checked.
    EXPECT_LE(ProcessInfo::processInfo().idleProcessorCount(), ProcessInfo::processInfo().processorCount());
}

TEST(ProcessInfo, aThreadHeldToOneProcessorMayUseOne) {
    // Must outlive the checks below, which read the affinity of this thread.
    const AffinityGuard guard(1);
    EXPECT_EQ(ProcessInfo::processInfo().activeProcessorCount(), 1u);
    EXPECT_GE(ProcessInfo::processInfo().processorCount(), 1u);
}

} // namespace process_info_tests
