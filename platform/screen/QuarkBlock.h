#pragma once

namespace screen {

// GLib starts its table of quarks (the names GObject interns) in a block that it allocates as it loads
// and drops, on purpose and unfreed, the first time the table grows: GTK's file chooser takes it past its
// first 2048 names. LeakSanitizer would lay that block at the program's door. Called before GTK starts,
// while the block is still the table, this finds it through GLib's own pointer to it and keeps it out of
// the leak report. Does nothing in a build without AddressSanitizer.
void keepGLibsFirstQuarkBlock();

} // namespace screen
