#pragma once

#include <VelloranForPhotos/editors/EditorClass.h>

namespace tagwright {
class TagItem;
}

namespace velloran {

// Base of the value editors. The class side is an EditorClass (EditorClasses::GenericEditionViewController()
// and one per subclass); this holds the factories that pick a class for a tag.
class GenericEditionViewController {
public:
    // The editor of a tag, from its type, whether it holds a sequence and whether it has enumerated choices.
    // Tags no editor handles get UnknownEditionViewController; never NotWritableEditionViewController or
    // DateTimeActionViewController.
    static const EditorClass& editionViewControllerType(const tagwright::TagItem& tagItem);
    // For pages that state an edit of the value: DateTimeActionViewController for date and time tags (held
    // in sequence or not), the factory's class for the others.
    static const EditorClass& actionViewControllerType(const tagwright::TagItem& tagItem);
};

} // namespace velloran
