#pragma once

#include "PipedSpawn.h"

#include <cstddef>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// Showing a photo's tags waits mostly on the engine program's own start-up. A small launcher can start
// the engine first and then become the (much larger) viewer program, so that the two start side by side;
// the running process reaches the viewer's engine through the environment. The launcher side needs
// nothing but the C library, so that it loads at once.
namespace ledgerine::EngineHandoff {

// Holds "PID INPUT OUTPUT ERRORS", then "INPUT OUTPUT ERRORS" of each set of spare streams: the engine
// process and this side's ends of its pipes.
inline constexpr char environmentName[] = "VELLORAN_ENGINE_PROCESS";
// Set when the launcher has sent the server its start check: then holds the one request it sent after
// it (a read of the photo it was given), or nothing. Their answers wait in the pipe, in that order.
inline constexpr char pendingName[] = "VELLORAN_ENGINE_PENDING";

// What the launcher starts: exactly what the engine starts by default, which alone is taken over: the
// engine's server, run by the system's Perl.
inline constexpr char program[] = "perl";
inline constexpr char serverName[] = "engine-server.pl";
// The modules the server loads from beside itself: to write, and at its start for its life and its pool;
// a folder without both holds no whole server.
inline constexpr char safeReplacementName[] = "SafeReplacement.pm";
inline constexpr char serverPoolName[] = "ServerPool.pm";

// The server script: beside the running program, in the install's data folder (share/velloran) once
// installed, or in the source tree the program was built from, the first folder where it and its modules
// are regular files. False when none is.
bool serverPath(char* path, size_t size);
// The program's arguments: the server script's path (or its bare name when none is found, so that the
// start fails with a clear error).
std::vector<std::string> arguments();

// The spare sets of streams the launcher gives the server, from which it starts the pool's others: one for
// each processor this program may use beyond the first, up to the pool's largest size.
inline constexpr int largestPool = 8;

// Launcher side: starts the engine program with its three pipes and its spares, sends it its start check and,
// given a photo (an absolute, clean path), the read the viewer will ask for first, so that the photo is read
// while the viewer loads; leaves this side's ends open across exec and names them in the environment.
// False, with nothing left behind, when it cannot; the viewer then starts the engine itself and reports
// what goes wrong.
bool launch(const char* photo = nullptr);
// Launcher side: ends a launched process when the viewer cannot be started after all.
void abandon();

struct Process {
    pid_t pid{-1};
    PipeEnds ends;
    bool greeted{false};          // the start check was sent
    std::string pendingRequest{}; // what was sent after it, if anything
    std::vector<PipeEnds> spares{};
};

// The time a read of one file may take, in milliseconds: `base`, and `perMebibyte` for each MiB of the
// file, up to `largest`. The engine's limits default to these, which the read sent ahead asks for too.
inline constexpr long long defaultRequestTimeout = 10000;
inline constexpr long long defaultTimePerMebibyte = 1000;
inline constexpr long long defaultLargestReadTimeout = 20000;
long long readTimeLimit(unsigned long long bytes, long long base, long long perMebibyte, long long largest);

// The body of the read request the engine sends first for one photo with the default options, a file of
// `bytes`; the launcher sends the same bytes. Writes it into `request` (C library only); false when it
// does not fit.
bool readRequest(const char* absolutePath, unsigned long long bytes, char* request, size_t size);

// Viewer side, first thing in main (before any thread or child starts): takes over the process the
// environment names and removes the name, so that no later child inherits it. The process is accepted
// only when it is this program's own running child and the three descriptors are pipes open the right
// way; anything else is left alone. One not taken by the time the program ends is killed then.
void claim();

// The claimed process, if it runs `program` with `arguments`; at most once.
std::optional<Process> take(const std::string& program, const std::vector<std::string>& arguments);

} // namespace ledgerine::EngineHandoff
