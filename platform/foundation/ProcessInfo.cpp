/*
 * Works out how many processors this process can make use of. The affinity mask gives a first
 * count, and activeProcessorCount() lowers it to the CPU quota found by walking from the process's
 * control group up to the top of the mounted hierarchy. A separate path subtracts the load average
 * from the online processors to tell how many are idle. Helpers give an empty result for a file
 * that is missing or does not parse, and the callers then go without that limit. Functions that
 * take a root path read below it, so another directory tree can stand in for "/".
 */
#include <foundation/ProcessInfo.h>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives no lines, the same as an empty one, and callers treat both as
// having no value.
std::vector<std::string> linesOf(const fs::path& file) {
    std::ifstream stream(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(stream, line);)
        lines.push_back(std::move(line));
    return lines;
}

// Empty parts are kept, and even empty text gives one part, so front() on the result is valid.
// "a,,b" gives "a", "" and "b". The views point into the text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

std::optional<long long> number(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be a number: "100000" passes, while "max", "12x" and empty text give
    // none.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The mount table writes blanks, tabs, line breaks and backslashes in paths as octal escapes ("\040").
std::string unescaped(std::string_view text) {
    std::string plain;
    for (size_t index = 0; index < text.size(); ++index) {
        if (text[index] == '\\' && index + 3 < text.size()) {
            int value = 0;
            const auto [end, error] =
                std::from_chars(text.data() + index + 1, text.data() + index + 4, value, 8);
            // All three characters must be octal digits: "\040" gives 32, a blank, and index then
            // skips the digits. Otherwise the backslash is copied as it stands.
            if (error == std::errc() && end == text.data() + index + 4) {
                plain += static_cast<char>(value);
                index += 3;
                continue;
            }
        }
        plain += text[index];
    }
    return plain;
}

enum class Version { v1, v2 };

struct Mount {
    std::string root;
    std::string point;
};

// The cgroup file system of that version (for v1, the one that holds the cpu controller).
std::optional<Mount> cgroupMount(const fs::path& root, Version version) {
    for (const std::string& line : linesOf(root / "proc/self/mountinfo")) {
        const std::vector<std::string_view> fields = split(line, ' ');
        // The number of optional fields before the "-" varies, so the type and the options are
        // counted from it, as dash[1] and dash[3]. The root and the mount point stand before them
        // at the fixed places 3 and 4.
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 4) continue;
        const std::string_view type = dash[1];
        if (version == Version::v2 && type != "cgroup2") continue;
        if (version == Version::v1) {
            const std::vector<std::string_view> options = split(dash[3], ',');
            if (type != "cgroup" || std::find(options.begin(), options.end(), "cpu") == options.end())
                continue;
        }
        return Mount{unescaped(fields[3]), unescaped(fields[4])};
    }
    return std::nullopt;
}

// The process's group in that version's hierarchy ("/user.slice/app.scope").
std::optional<std::string> groupPath(const fs::path& root, Version version) {
    for (const std::string& line : linesOf(root / "proc/self/cgroup")) {
        // Only the first two colons split the line, since the path may hold more. "0::/app.scope"
        // is the v2 entry, with no controllers; "4:cpu,cpuacct:/app" matches v1 through its
        // controller list.
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string_view controllers = std::string_view(line).substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (version == Version::v2 && line.compare(0, first, "0") == 0 && controllers.empty()) return path;
        if (version == Version::v1) {
            const std::vector<std::string_view> names = split(controllers, ',');
            if (std::find(names.begin(), names.end(), "cpu") != names.end()) return path;
        }
    }
    return std::nullopt;
}

// One group's own quota, in processors.
std::optional<double> groupQuota(const fs::path& folder, Version version) {
    switch (version) {
    case Version::v2: {
        const std::vector<std::string> lines = linesOf(folder / "cpu.max");
        if (lines.empty()) return std::nullopt;
        const std::vector<std::string_view> fields = split(lines.front(), ' ');
        if (fields.size() != 2) return std::nullopt;
        // "150000 100000" gives 1.5. A group without a limit has "max" in the first field, which
        // is not a number and so gives no quota.
        const std::optional<long long> quota = number(fields[0]);
        const std::optional<long long> period = number(fields[1]);
        if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
        return static_cast<double>(*quota) / static_cast<double>(*period);
    }
    case Version::v1: {
        const std::vector<std::string> quotaLines = linesOf(folder / "cpu.cfs_quota_us");
        const std::vector<std::string> periodLines = linesOf(folder / "cpu.cfs_period_us");
        if (quotaLines.empty() || periodLines.empty()) return std::nullopt;
        const std::optional<long long> quota = number(quotaLines.front());
        const std::optional<long long> period = number(periodLines.front());
        // A v1 group without a limit holds -1, so a quota of zero or less counts as none.
        if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
        return static_cast<double>(*quota) / static_cast<double>(*period);
    }
    }
    return std::nullopt;
}

// The tightest quota of the group and each group above it up to the top of what the process sees.
std::optional<double> hierarchyQuota(const fs::path& root, Version version) {
    const std::optional<Mount> mount = cgroupMount(root, version);
    const std::optional<std::string> path = groupPath(root, version);
    if (!mount || !path) return std::nullopt;
    // The group's path is given from the hierarchy's root; the mount shows the part under its own root.
    fs::path relative = fs::path(*path).lexically_relative(mount->root);
    // With the mount root "/" the path "/a/b" becomes "a/b"; with "/a" it becomes "b". A group
    // outside the mounted part begins with "..", and then only the top folder is read.
    if (relative.empty() || *relative.begin() == "..") relative = ".";
    // relative_path() drops the leading slash, because joining an absolute path would discard
    // root.
    const fs::path top = root / fs::path(mount->point).relative_path();
    std::optional<double> tightest;
    // For "a/b" this reads a/b, then a, then the top folder, where it ends. A group without a
    // quota does not stop the walk, because one above it may still have one.
    for (fs::path below = relative.lexically_normal();; below = below.parent_path()) {
        const fs::path folder = below.empty() || below == "." ? top : top / below;
        if (const std::optional<double> quota = groupQuota(folder, version))
            tightest = tightest ? std::min(*tightest, *quota) : *quota;
        if (below.empty() || below == ".") break;
    }
    return tightest;
}

std::size_t affinityCount() {
    // The kernel refuses a mask smaller than its own with EINVAL, so the size doubles from 1024 up
    // to 65536 processors until the call succeeds. Another error, or running out of sizes, falls
    // back to the online count.
    for (int processors = 1024; processors <= (1 << 16); processors *= 2) {
        cpu_set_t* set = CPU_ALLOC(processors);
        const size_t size = CPU_ALLOC_SIZE(processors);
        CPU_ZERO_S(size, set);
        const int result = ::sched_getaffinity(0, size, set);
        const int count = result == 0 ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (result == 0) return static_cast<std::size_t>(std::max(count, 1));
        if (errno != EINVAL) break;
    }
    return ProcessInfo::processInfo().processorCount();
}

} // namespace

ProcessInfo& ProcessInfo::processInfo() {
    static ProcessInfo* info = new ProcessInfo();
    return *info;
}

std::size_t ProcessInfo::processorCount() const {
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf() returns -1 on failure, which then counts as one processor.
    return count > 0 ? static_cast<std::size_t>(count) : 1;
}

std::size_t ProcessInfo::activeProcessorCount() const {
    return activeProcessorCount(affinityCount(), "/");
}

std::optional<double> ProcessInfo::cpuQuota(const fs::path& root) {
    const std::optional<double> v2 = hierarchyQuota(root, Version::v2);
    const std::optional<double> v1 = hierarchyQuota(root, Version::v1);
    // Both versions can be mounted on one system, and then the tighter quota applies.
    if (v2 && v1) return std::min(*v2, *v1);
    return v2 ? v2 : v1;
}

std::size_t ProcessInfo::activeProcessorCount(std::size_t affinityCount, const fs::path& root) {
    std::size_t count = std::max<std::size_t>(affinityCount, 1);
    if (const std::optional<double> quota = cpuQuota(root)) {
        // 150 ms in every 100 ms keeps two processors partly busy: two workers use it, one would not.
        const double processors = std::ceil(*quota - 1e-9);
        count = std::min(count, static_cast<std::size_t>(std::max(processors, 1.0)));
    }
    return count;
}

std::optional<double> ProcessInfo::loadAverage(const fs::path& root) {
    const std::vector<std::string> lines = linesOf(root / "proc/loadavg");
    if (lines.empty()) return std::nullopt;
    const std::string_view first = split(lines.front(), ' ').front();
    double load = 0;
    const auto [end, error] = std::from_chars(first.data(), first.data() + first.size(), load);
    // from_chars() also accepts "inf" and "nan", hence the test for a finite value.
    if (error != std::errc() || end != first.data() + first.size() || !std::isfinite(load) || load < 0)
        return std::nullopt;
    return load;
}

std::size_t ProcessInfo::idleProcessorCount() const {
    // The load average covers the whole machine, so it is set against the online processors and
    // not against those this process may use.
    return idleProcessorCount(processorCount(), loadAverage("/"));
}

std::size_t ProcessInfo::idleProcessorCount(std::size_t processors, std::optional<double> load) {
    if (!load) return processors;
    // Adding 0.5 before floor() rounds to the nearest: 8 processors with a load of 2.3 give
    // floor(6.2) = 6, and a load of 7.6 gives floor(0.9) = 0. A load above the count goes negative
    // and ends as 0.
    const double idle = std::floor(static_cast<double>(processors) - *load + 0.5);
    return idle <= 0 ? 0 : std::min(processors, static_cast<std::size_t>(idle));
}

} // namespace foundation
