/*
 * Sorts the sheet's tags by the editor they need and lays out one box per kind, holding the tag
 * names and a button. Setup takes the sheet's original set, fills and hides the boxes, then stacks
 * the visible ones. Pressing a button stores a set reduced to that kind in the cache and opens the
 * value step. The table from components() ties each editor class to its button and field, and
 * filling, layout and button handling all go through it.
 */
#include <VelloranForPhotos/edit_actions/EditorEditStepSelectTagsViewController.h>

#include <VelloranForPhotos/edit_actions/EditorEditValuesInterfaceController.h>
#include <VelloranForPhotos/editors/EditorClasses.h>
#include <VelloranForPhotos/editors/GenericEditionViewController.h>

#include <tagwright/TagItem.h>

#include <appkit/OutletTable.h>

#include <foundation/Joined.h>

#include <algorithm>

namespace velloran {

void EditorEditStepSelectTagsViewController::registerOutlets(appkit::OutletTable& table) {
    using Self = EditorEditStepSelectTagsViewController;
    table.add("scrollView", &Self::m_scrollView);
    table.add("componentView", &Self::m_componentView);
    table.add("textButton", &Self::m_textButton);
    table.add("textField", &Self::m_textField);
    table.add("booleanButton", &Self::m_booleanButton);
    table.add("booleanField", &Self::m_booleanField);
    table.add("numberButton", &Self::m_numberButton);
    table.add("numberField", &Self::m_numberField);
    table.add("enumButton", &Self::m_enumButton);
    table.add("enumField", &Self::m_enumField);
    table.add("countryButton", &Self::m_countryButton);
    table.add("countryField", &Self::m_countryField);
    table.add("speedButton", &Self::m_speedButton);
    table.add("speedField", &Self::m_speedField);
    table.add("dateTimeButton", &Self::m_dateTimeButton);
    table.add("dateTimeField", &Self::m_dateTimeField);
    table.add("keywordsButton", &Self::m_keywordsButton);
    table.add("keywordsField", &Self::m_keywordsField);
}

void EditorEditStepSelectTagsViewController::registerActions(foundation::ActionTable& table) {
    table.add("editTagsBelow:", &EditorEditStepSelectTagsViewController::editTagsBelow);
}

// Built on the first call and kept, so it must not be called before the outlets are connected: the
// table would go on holding what they held then. The order of the entries is also the order of the
// boxes from top to bottom.
const std::vector<EditorEditStepSelectTagsViewController::Component>&
EditorEditStepSelectTagsViewController::components() {
    if (!m_components) {
        namespace classes = EditorClasses;
        m_components = std::vector<Component>{
            {&classes::TextEditionViewController(), m_textButton.get(), m_textField.get()},
            {&classes::BooleanEditionViewController(), m_booleanButton.get(), m_booleanField.get()},
            {&classes::NumberEditionViewController(), m_numberButton.get(), m_numberField.get()},
            {&classes::EnumEditionViewController(), m_enumButton.get(), m_enumField.get()},
            {&classes::CountryEditionViewController(), m_countryButton.get(), m_countryField.get()},
            {&classes::SpeedEditionViewController(), m_speedButton.get(), m_speedField.get()},
            {&classes::DateTimeEditionViewController(), m_dateTimeButton.get(), m_dateTimeField.get()},
            {&classes::KeywordEditionViewController(), m_keywordsButton.get(), m_keywordsField.get()},
        };
    }
    return *m_components;
}

void EditorEditStepSelectTagsViewController::setupComponents() {
    for (const auto& component : components()) {
        component.field->setStringValue({});
        // The field's superview is the box around a kind, so hiding it takes the button along if
        // it sits in the same box. All start hidden until a set has been sorted.
        if (auto box = component.field->superview()) box->setHidden(true);
    }
    auto componentView = m_componentView.get();
    auto scrollView = m_scrollView.get();
    componentView->setTranslatesAutoresizingMaskIntoConstraints(false);
    scrollView->setDocumentView(componentView);
    // The document view takes the scroll view's width at once, while its height is left for
    // layoutShownKinds to work out.
    componentView->setFrameSize({scrollView->frame().size.width, componentView->frame().size.height});
}

void EditorEditStepSelectTagsViewController::setup(
    const foundation::Ref<EditorEditValuesInterfaceController>& valuesInterfaceController) {
    EditionEditStepViewController::setup(valuesInterfaceController);
    m_valueSet.reset();
    // Takes the original set and not the filtered one that editTagsBelow stores, so coming back
    // from the value step lists the tags of all kinds again.
    if (auto sheet = this->valuesInterfaceController()) m_valueSet = sheet->cache().originalValueSet;
    reloadTagKinds();
}

// Picks the tags whose editor class equals the given one, in the order of the set. That order
// matters, as the first tag of the result decides the editor of the value step. The pointers are
// borrowed from the set.
std::vector<const tagwright::TagItem*>
EditorEditStepSelectTagsViewController::itemsOfKind(const EditorClass& editorClass) const {
    std::vector<const tagwright::TagItem*> items;
    if (!m_valueSet) return items;
    for (const auto* item : m_valueSet->tagItems)
        if (EditorClasses::editionViewControllerType(*item) == editorClass) items.push_back(item);
    return items;
}

void EditorEditStepSelectTagsViewController::reloadTagKinds() {
    // The loaded check also keeps components() from being built before the outlets exist.
    if (!m_valueSet || !isViewLoaded()) return;
    for (const auto& component : components()) {
        auto items = itemsOfKind(*component.editorClass);
        // Two tags named Title and Author become "- Title" and "- Author" on separate lines;
        // layoutShownKinds later counts these line breaks to size the box.
        component.field->setStringValue(foundation::joined(
            items, "\n", [](const tagwright::TagItem* item) { return "- " + item->displayName(); }));
        if (auto box = component.field->superview()) box->setHidden(items.empty());
    }
    // Has to come last, because the layout reads the texts and hidden states set in the loop
    // above.
    layoutShownKinds();
}

// The shown boxes stack from the top, each as tall as its lines, so that no hidden kind leaves a gap.
void EditorEditStepSelectTagsViewController::layoutShownKinds() {
    constexpr double lineHeight = 20, margin = 8, buttonHeight = 28;
    auto componentView = m_componentView.get();
    const double width = m_scrollView->contentSize().width;
    std::vector<std::pair<foundation::Ref<appkit::View>, double>> shown;
    double total = 0;
    for (const auto& component : components()) {
        auto box = component.field->superview();
        if (!box || box->isHidden()) continue;
        const auto text = component.field->stringValue();
        // Line breaks only separate names, so there is one line more than breaks: two tags have
        // one break and count as two lines.
        const double lines = 1 + static_cast<double>(std::count(text.begin(), text.end(), '\n'));
        // The button sets the least height. One tag gives max(28, 20) + 16 = 44, two tags give
        // max(28, 40) + 16 = 56.
        const double height = std::max(buttonHeight, lines * lineHeight) + 2 * margin;
        shown.emplace_back(box, height);
        total += height;
    }
    // At least as tall as the visible area, so that a few boxes still start at its top instead of
    // gathering at the bottom.
    const double documentHeight = std::max(total, m_scrollView->contentSize().height);
    componentView->setFrameSize({width, documentHeight});
    // Coordinates grow upwards, so stacking starts at the full height and subtracts. In a document
    // 300 high, boxes of 56 and 44 get their lower edges at 244 and 200.
    double top = documentHeight;
    for (const auto& [box, height] : shown) {
        top -= height;
        box->setFrame({{0, top}, {width, height}});
    }
    // A second pass, because fields and buttons are placed relative to the box heights set just
    // before.
    for (const auto& component : components()) {
        auto box = component.field->superview();
        if (!box || box->isHidden()) continue;
        const double height = box->frame().size.height;
        // At a width of 500 the field spans 8 to 308 and the button 320 to 490, leaving a gap of
        // 12 between them.
        component.field->setFrame({{margin, margin}, {width - 200, height - 2 * margin}});
        // Measured from the top of the box, so the button stays beside the first name however long
        // the list gets: in a box of 56 it starts at 20 and ends 8 below the top edge.
        component.button->setFrame({{width - 180, height - margin - buttonHeight}, {170, buttonHeight}});
    }
}

void EditorEditStepSelectTagsViewController::editTagsBelow(
    const foundation::Ref<foundation::Object>& sender) {
    auto sheet = valuesInterfaceController();
    if (!sheet || !m_valueSet || !sender) return;
    for (const auto& component : components()) {
        // The sender is matched by identity, so one action serves all the buttons; a sender that
        // is none of them changes nothing.
        if (component.button != sender) continue;
        // Keeps all the editors of the original set and narrows only the tags. It must be in the
        // cache before the reload below, since the value step takes its set from there.
        sheet->cache().filteredValueSet =
            ledgerine::ValueSet(m_valueSet->editors, itemsOfKind(*component.editorClass));
        sheet->reloadEditContent(EditorEditionCache::Step::tagEdition, true);
        return;
    }
}

} // namespace velloran
