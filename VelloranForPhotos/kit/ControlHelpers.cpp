/*
 * Reads the tag behind a user's choice and gives a search field its recents menu. The menu is
 * driven by tags: the four built-in items have no action, and the field tells their roles apart by
 * tag.
 */
#include <VelloranForPhotos/kit/ControlHelpers.h>

#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <appkit/Menu.h>
#include <appkit/MenuItem.h>
#include <appkit/SearchField.h>
#include <appkit/SegmentedControl.h>

namespace velloran {

std::optional<long> findUserSelectedTag(const appkit::Control& control) {
    // The pointer cast yields null for any other kind of control, which then falls through to its
    // own tag.
    if (auto* segmented = dynamic_cast<const appkit::SegmentedControl*>(&control))
        return segmented->selectedTag();
    return control.tag();
}

void setupSearchHistory(appkit::SearchField& field, const std::string& autosaveName,
                        const std::vector<foundation::Ref<appkit::MenuItem>>& additionalItems) {
    field.setRecentsAutosaveName(autosaveName);
    auto menu = foundation::make<appkit::Menu>(localized("SearchTagsMenuRecents"));
    struct Entry {
        const char* key;
        long tag;
    };
    const Entry entries[] = {
        {"SearchTagsMenuRecentSearches", appkit::searchFieldMenuTag::recentsTitle},
        {"SearchTagsMenuItem", appkit::searchFieldMenuTag::recents},
        {"SearchTagsMenuClearMenu", appkit::searchFieldMenuTag::clearRecents},
        {"SearchTagsMenuNoRecentSearches", appkit::searchFieldMenuTag::noRecents},
    };
    for (const auto& entry : entries) {
        // Tested by tag, so the separator stays just above the clear item even if the entries are
        // put in another order.
        if (entry.tag == appkit::searchFieldMenuTag::clearRecents)
            menu->addItem(appkit::MenuItem::separatorItem());
        auto item = menu->addItem(localized(entry.key), foundation::Selector{}, "");
        item->setTag(entry.tag);
    }
    if (!additionalItems.empty()) {
        menu->addItem(appkit::MenuItem::separatorItem());
        for (auto& item : additionalItems)
            menu->addItem(item);
    }
    field.setSearchMenuTemplate(menu);
}

} // namespace velloran
