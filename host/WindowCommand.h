#pragma once

namespace host {

// `velloran-photos --window NAME [FILE...] [--tag TAG] --snapshot PNG`: opens the window, sheet or view
// whose interface file is NAME, set up on the files (the bundled sample photo when none is given) as
// the system would, lets the run loop settle, renders it to the PNG file and ends. An unknown name, a
// missing file, a tag outside the catalogue or a window that needs a tag without one is an error (exit
// status 2); a file the engine cannot read, or a PNG that cannot be written, exit status 1.
bool isWindowCommand(int argc, char** argv);
int runWindowCommand(int argc, char** argv);

} // namespace host
