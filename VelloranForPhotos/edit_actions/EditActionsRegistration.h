#pragma once

namespace velloran {

// The edit-values sheet, the preset pages and the views their interface files make.
void registerEditActionsClasses();

} // namespace velloran
