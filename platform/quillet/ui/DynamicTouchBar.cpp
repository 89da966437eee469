/*
 * Keeps touch-bar buttons in sets and turns the sets into what the touch bar needs: template items
 * and a list of identifiers to show. Adding a button stores its item, but the touch bar learns of
 * it only at the next reloadDisplayedItems(). Sets count through a pointer into the
 * DynamicTouchBar that made them, so they must not outlive it.
 */
#include <quillet/ui/DynamicTouchBar.h>

#include <appkit/Button.h>

#include <graphics/Image.h>

namespace quillet {

namespace {

foundation::Ref<appkit::Button> makeButton(const DynamicButtonSettings& settings) {
    auto button = appkit::Button::withTitle(settings.title, settings.target.lock(), settings.action);
    if (settings.symbolName) {
        // When no image comes back for the symbol name, the button keeps its title alone.
        if (auto image = graphics::Image::systemSymbol(*settings.symbolName)) button->setImage(*image);
    }
    if (settings.width) {
        // Only the width is replaced; origin and height stay as the new button had them.
        auto frame = button->frame();
        frame.size.width = *settings.width;
        button->setFrame(frame);
    }
    if (settings.bezelColor) button->setBezelColor(*settings.bezelColor);
    return button;
}

} // namespace

void DynamicTouchBarItemContainer::addItem(std::string identifier) {
    m_entries.push_back({std::move(identifier), nullptr, {}});
}

foundation::Ref<appkit::Button>
DynamicTouchBarItemContainer::addItem(const DynamicButtonSettings& createButton, ButtonUpdate update) {
    auto identifier = "DynamicTouchBarButton." + std::to_string(++*m_counter);
    auto item = foundation::make<appkit::TouchBarItem>(identifier);
    auto button = makeButton(createButton);
    item->setView(button);
    item->setCustomizationLabel(createButton.title);
    if (update) update(*button);
    m_entries.push_back({std::move(identifier), item, std::move(update)});
    return button;
}

DynamicTouchBar::DynamicTouchBar() : m_touchBar(foundation::make<appkit::TouchBar>()) {}

DynamicTouchBarItemContainer& DynamicTouchBar::addItemSet(std::function<bool()> isEnabled) {
    m_sets.push_back(std::unique_ptr<DynamicTouchBarItemContainer>(
        new DynamicTouchBarItemContainer(std::move(isEnabled), &m_counter)));
    return *m_sets.back();
}

void DynamicTouchBar::reloadDisplayedItems() {
    std::vector<std::string> identifiers;
    std::vector<foundation::Ref<appkit::TouchBarItem>> templates;
    for (auto& set : m_sets) {
        for (auto& entry : set->m_entries) {
            if (entry.item) {
                // Templates are gathered before the set's rule is asked, so hidden sets supply
                // theirs too. With two sets of one button each and the second switched off, the
                // touch bar gets two templates but one identifier.
                templates.push_back(entry.item);
                // The cast relies on addItem, which gives every stored item a button as its view;
                // putting another kind of view into an item would break it here and in buttons().
                if (entry.update) entry.update(static_cast<appkit::Button&>(*entry.item->view()));
            }
        }
        if (set->m_isEnabled && !set->m_isEnabled()) continue;
        for (auto& entry : set->m_entries)
            identifiers.push_back(entry.identifier);
    }
    m_touchBar->setTemplateItems(templates);
    m_touchBar->setDefaultItemIdentifiers(std::move(identifiers));
}

std::vector<foundation::Ref<appkit::Button>> DynamicTouchBar::buttons() const {
    std::vector<foundation::Ref<appkit::Button>> result;
    for (auto& set : m_sets) {
        for (auto& entry : set->m_entries) {
            if (entry.item) result.push_back(std::static_pointer_cast<appkit::Button>(entry.item->view()));
        }
    }
    return result;
}

} // namespace quillet
