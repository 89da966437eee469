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

// Holds "PID INPUT OUTPUT ERRORS": the engine process and this side's ends of its three pipes.
inline constexpr char environmentName[] = "VELLORAN_ENGINE_PROCESS";

// What the launcher starts: exactly what the engine starts by default, which alone is taken over: the
// engine's server, run by the system's Perl.
inline constexpr char program[] = "perl";
inline constexpr char serverName[] = "engine-server.pl";

// The server script: beside the running program, in its ../share/velloran folder once installed, or in
// the source tree the program was built from, the first that is a regular file. False when none is.
bool serverPath(char* path, size_t size);
// The program's arguments: the server script's path (or its bare name when none is found, so that the
// start fails with a clear error).
std::vector<std::string> arguments();

// Launcher side: starts the engine program with its three pipes, leaves this side's ends open across
// exec and names them in the environment. False, with nothing left behind, when it cannot; the viewer
// then starts the engine itself and reports what goes wrong.
bool launch();
// Launcher side: ends a launched process when the viewer cannot be started after all.
void abandon();

struct Process {
    pid_t pid{-1};
    PipeEnds ends;
};

// Viewer side, first thing in main (before any thread or child starts): takes over the process the
// environment names and removes the name, so that no later child inherits it. The process is accepted
// only when it is this program's own running child and the three descriptors are pipes open the right
// way; anything else is left alone. One not taken by the time the program ends is killed then.
void claim();

// The claimed process, if it runs `program` with `arguments`; at most once.
std::optional<Process> take(const std::string& program, const std::vector<std::string>& arguments);

} // namespace ledgerine::EngineHandoff
