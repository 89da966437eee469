#pragma once

#include <appkit/Forward.h>

#include <graphics/Color.h>

#include <optional>
#include <string>

namespace host {

// `velloran-photos --window NAME [FILE...] [--tag TAG] [--snapshot PNG]`: opens the window, sheet or
// view whose interface file is NAME, set up on the files (the bundled sample photo when none is given)
// as the system would. With --snapshot it lets the run loop settle, renders it to the PNG file and
// ends. Without, it opens on the display for a person to use, until its last window has closed and the
// task manager is idle (what the person applied is written through it, the task monitor showing it);
// a sheet that hands its host a result prints it on standard output as it ends, one JSON line
// ({"interface":…,"response":…,"result":…}). An unknown name, a missing file, a tag outside the
// catalogue, a window that needs a tag without one, or neither a display nor --snapshot is an error
// (exit status 2); a file the engine cannot read, a display that cannot be opened, or a PNG that cannot
// be written, exit status 1.
// With --appearance light|dark after --snapshot, the picture is in that appearance (light without).
bool isWindowCommand(int argc, char** argv);
int runWindowCommand(int argc, char** argv);

// "light" or "dark", as --appearance takes them; none for another name.
std::optional<graphics::Appearance> appearanceNamed(const std::string& name);
// The window as --snapshot pictures it: laid out, its tables filled, what loads when first drawn loaded,
// at two pixels a point. Throws on failure to write.
void renderSnapshot(appkit::Window& window, const std::string& pngPath);

} // namespace host
