#pragma once

#include <VelloranForPhotos/editors/EditorClass.h>
#include <VelloranForPhotos/editors/EditorClasses.h>
#include <VelloranForPhotos/editors/GenericEditionViewController.h>

#include <quillet/ui/WindowHelpers.h>

namespace velloran::detail {

// A new editor of the class with its view loaded; none for the keyword-list class, whose editor is not
// built yet and would stop the program: the page then shows no editor and writes nothing.
inline foundation::Ref<GenericEditionViewController> makeLoadedEditor(const EditorClass& editorClass) {
    if (editorClass == EditorClasses::KeywordEditionViewController()) return nullptr;
    auto editor = editorClass.make();
    quillet::forceLoadIfNeeded(*editor);
    return editor;
}

} // namespace velloran::detail
