// The launcher's half of the hand-off. It is linked into the launcher on its own, so it uses the C
// library only.
#include "EngineHandoff.h"
#include "PipedSpawn.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ledgerine::EngineHandoff {

namespace {

// Set by launch() once the hand-off is complete and cleared by abandon(); -1 means there is no
// process to end.
pid_t launched = -1;

bool isRegularFile(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// snprintf returns the length the whole text needs, so a path cut short by the buffer is refused
// here instead of being looked up as some other file.
bool join(char* path, size_t size, const char* folder, const char* rest) {
    const int length = std::snprintf(path, size, "%s/%s", folder, rest);
    return length > 0 && static_cast<size_t>(length) < size && isRegularFile(path);
}

// The server script in the folder, when its modules are there too.
bool serverIn(char* path, size_t size, const char* folder) {
    // Scratch space for the two module checks. The script is joined last, so on success `path`
    // holds the script's path; on failure its contents mean nothing.
    char module[PATH_MAX];
    return join(module, sizeof module, folder, safeReplacementName) &&
           join(module, sizeof module, folder, serverPoolName) && join(path, size, folder, serverName);
}

} // namespace

bool serverPath(char* path, size_t size) {
    char folder[PATH_MAX];
    // readlink adds no terminator, so one byte is held back for the one written below.
    const ssize_t length = ::readlink("/proc/self/exe", folder, sizeof folder - 1);
    if (length > 0) {
        folder[length] = '\0';
        if (char* slash = std::strrchr(folder, '/')) {
            *slash = '\0';
            if (serverIn(path, size, folder)) return true;
            char shared[PATH_MAX];
            const int written = std::snprintf(shared, sizeof shared, "%s/%s", folder, VL_DATADIR_FROM_BINDIR);
            if (written > 0 && static_cast<size_t>(written) < sizeof shared && serverIn(path, size, shared))
                return true;
        }
    }
    // A program run from its build folder: the script in the source tree.
    return serverIn(path, size, VL_ENGINE_SOURCE_DIR);
}

long long readTimeLimit(unsigned long long bytes, long long base, long long perMebibyte, long long largest) {
    // A base above `largest` wins, so the limit never falls below the base time.
    const long long most = largest > base ? largest : base;
    const unsigned long long kibibytes = bytes >> 10;
    // Past the largest limit long before the product could overflow.
    if (perMebibyte > 0 && kibibytes > static_cast<unsigned long long>(most) * 1024) return most;
    // Counting in KiB lets part of a MiB add its share. With the default limits, 5 MiB is 5120 KiB
    // and adds 5120 * 1000 / 1024 = 5000 ms, 15000 in total; 20 MiB would come to 30000 and is
    // held at 20000.
    const long long extra =
        perMebibyte > 0
            ? static_cast<long long>(kibibytes * static_cast<unsigned long long>(perMebibyte) / 1024)
            : 0;
    return base + extra < most ? base + extra : most;
}

bool readRequest(const char* absolutePath, unsigned long long bytes, char* request, size_t size) {
    static const char hex[] = "0123456789abcdef";
    const char head[] = R"({"op":"read","binary":1,"composite":0,"unknown":0,"files":[")";
    char tail[48];
    const int written = std::snprintf(
        tail, sizeof tail, R"("],"limits":[%lld]})",
        readTimeLimit(bytes, defaultRequestTimeout, defaultTimePerMebibyte, defaultLargestReadTimeout));
    if (written <= 0 || static_cast<size_t>(written) >= sizeof tail) return false;
    size_t used = 0;
    // Keeps one byte free for the terminator, so a request that exactly fills the buffer without
    // it counts as not fitting.
    const auto put = [&](char c) {
        if (used + 1 >= size) return false;
        request[used++] = c;
        return true;
    };
    for (const char* c = head; *c; ++c)
        if (!put(*c)) return false;
    for (const char* c = absolutePath; *c; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte == '"' || byte == '\\') {
            if (!put('\\') || !put(*c)) return false;
        } else if (byte < 0x20 || byte >= 0x7F) {
            if (!put('\\') || !put('u') || !put('0') || !put('0') || !put(hex[byte >> 4]) ||
                !put(hex[byte & 15]))
                return false;
        } else if (!put(*c)) {
            return false;
        }
    }
    for (const char* c = tail; *c; ++c)
        if (!put(*c)) return false;
    request[used] = '\0';
    return true;
}

namespace {

// A frame is the body's length in decimal, a newline, then the body: the 14 bytes of the start
// check go out after "14\n". The inner loop carries on after a partial write; a failed write gives
// up with the frame possibly half sent.
bool writeFrame(int fd, const char* body) {
    char header[24];
    const int length = std::snprintf(header, sizeof header, "%zu\n", std::strlen(body));
    if (length <= 0) return false;
    const char* parts[] = {header, body};
    for (const char* part : parts) {
        size_t left = std::strlen(part);
        while (left > 0) {
            const ssize_t written = ::write(fd, part, left);
            if (written <= 0) return false;
            part += written;
            left -= static_cast<size_t>(written);
        }
    }
    return true;
}

} // namespace

bool launch(const char* photo) {
    char server[PATH_MAX];
    if (!serverPath(server, sizeof server)) return false;
    // An escaped path byte takes six characters, hence the factor; the rest is room for the fixed
    // text around the path.
    static char request[PATH_MAX * 6 + 128];
    struct stat photoInfo {};
    if (!photo || ::stat(photo, &photoInfo) != 0 ||
        !readRequest(photo, static_cast<unsigned long long>(photoInfo.st_size), request, sizeof request))
        request[0] = '\0';
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // One processor is left for the server itself: four allowed processors give three spares. When
    // the affinity cannot be read there are none.
    int spares = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) - 1 : 0;
    if (spares > largestPool - 1) spares = largestPool - 1;
    if (spares < 0) spares = 0;
    char spareCount[8];
    std::snprintf(spareCount, sizeof spareCount, "%d", spares);
    char spareOption[] = "--spare";
    // Without spares the third entry is null and ends the list there, so the count after it is not
    // passed.
    char* argv[] = {const_cast<char*>(program), server, spares > 0 ? spareOption : nullptr, spareCount,
                    nullptr};

    pid_t pid = -1;
    PipeEnds ends;
    PipeEnds more[largestPool - 1];
    if (spawnPiped(program, argv, pid, ends, more, spares) != 0) return false;
    // An int takes up to 11 characters and a space, so a spare set needs at most 3 * 12; the first
    // 64 bytes hold the process id and the three main descriptors.
    char value[64 + 3 * 12 * (largestPool - 1)];
    int length = std::snprintf(value, sizeof value, "%d %d %d %d", static_cast<int>(pid), ends.input,
                               ends.output, ends.errors);
    // This side's ends stay open across exec into the viewer.
    bool kept = length > 0 && static_cast<size_t>(length) < sizeof value &&
                ::fcntl(ends.input, F_SETFD, 0) == 0 && ::fcntl(ends.output, F_SETFD, 0) == 0 &&
                ::fcntl(ends.errors, F_SETFD, 0) == 0;
    for (int index = 0; kept && index < spares; ++index) {
        const int added =
            std::snprintf(value + length, sizeof value - static_cast<size_t>(length), " %d %d %d",
                          more[index].input, more[index].output, more[index].errors);
        kept = added > 0 && static_cast<size_t>(length + added) < sizeof value &&
               ::fcntl(more[index].input, F_SETFD, 0) == 0 && ::fcntl(more[index].output, F_SETFD, 0) == 0 &&
               ::fcntl(more[index].errors, F_SETFD, 0) == 0;
        length += added;
    }
    // Done last, once the value is complete and the descriptors survive exec, so a failure before
    // this point names no process in the environment.
    kept = kept && ::setenv(environmentName, value, 1) == 0;
    // Small enough for the pipe's buffer: written now, answered while the viewer loads. A server that is
    // already gone must not end the launcher through SIGPIPE.
    struct sigaction ignore {
    }, previous{};
    // An ignored signal stays ignored across exec, so the earlier handling is put back after the
    // writes; otherwise the viewer would start with SIGPIPE ignored.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
    const bool sent = kept && writeFrame(ends.input, R"({"op":"hello"})") &&
                      (request[0] == '\0' || writeFrame(ends.input, request));
    ::sigaction(SIGPIPE, &previous, nullptr);
    // claim() takes the mere presence of this name as proof that the start check was sent, even
    // when the value is empty. It is therefore removed again when the writes did not succeed.
    if (kept) ::setenv(pendingName, sent ? request : "", 1);
    if (kept && !sent) ::unsetenv(pendingName);
    // The process already runs at this point, so giving up means closing this side's pipe ends and
    // collecting the child before returning.
    if (!kept) {
        closeEnds(ends);
        for (int index = 0; index < spares; ++index)
            closeEnds(more[index]);
        killAndCollect(pid);
        return false;
    }
    launched = pid;
    return true;
}

void abandon() {
    // Without a completed launch() there is nothing to end, and the reset below makes a second
    // call do nothing.
    if (launched <= 0) return;
    killAndCollect(launched);
    launched = -1;
    ::unsetenv(environmentName);
    ::unsetenv(pendingName);
}

} // namespace ledgerine::EngineHandoff
