#pragma once

namespace velloran {

// The value editors (owners of their interface files, never made by them) and the views their files make.
void registerEditorClasses();

} // namespace velloran
