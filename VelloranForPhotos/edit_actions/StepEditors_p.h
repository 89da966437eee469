#pragma once

#include <VelloranForPhotos/editors/EditorClass.h>
#include <VelloranForPhotos/editors/GenericEditionViewController.h>

#include <quillet/ui/WindowHelpers.h>

namespace velloran::detail {

// A new editor of the class, its view loaded at once so that the page can embed it.
inline foundation::Ref<GenericEditionViewController> makeLoadedEditor(const EditorClass& editorClass) {
    auto editor = editorClass.make();
    quillet::forceLoadIfNeeded(*editor);
    return editor;
}

} // namespace velloran::detail
