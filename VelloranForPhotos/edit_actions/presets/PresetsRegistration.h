#pragma once

namespace velloran {

// The preset manager window, its panes, cells and sheets, and the preset pop-up menu.
void registerPresetClasses();

} // namespace velloran
