#pragma once

#include <foundation/Object.h>

namespace velloran {

// What a sheet that embeds value editors offers them: going on to its next step, as its own continue
// button does (a double click on a choice). The two hosts, the edit-values sheet and the preset wizard,
// each adopt the interface of their kind on their window controller, which is how an editor finds the
// sheet it sits in (GenericEditionViewController's host lookup).
class ValueEditorHost {
public:
    virtual ~ValueEditorHost() = default;
    virtual void continueEdition(const foundation::Ref<foundation::Object>& sender) = 0;
};

// Adopted by EditorEditValuesWindowController.
class EditorEditValuesHost : public ValueEditorHost {};

// Adopted by PresetEditEditionWindowController.
class PresetEditEditionHost : public ValueEditorHost {};

} // namespace velloran
