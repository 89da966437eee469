/*
 * Declares the toolbar model and the interface through which its delegate supplies items. The
 * toolbar owns its items but holds its delegate and window weakly, so it keeps neither alive.
 * Setting a usable delegate discards the current items and asks for the default identifiers, then
 * for an item for each one that is not a space.
 */
#pragma once

#include <appkit/Forward.h>
#include <appkit/NibObject.h>

#include <foundation/Object.h>

#include <string>
#include <vector>

namespace appkit {

// What a toolbar asks its delegate (any object that also derives from this).
class ToolbarDelegate {
public:
    virtual ~ToolbarDelegate() = default;
    // May return null, in which case nothing is inserted. The toolbar passes true for
    // willBeInserted.
    virtual Ref<ToolbarItem> toolbarItemForIdentifier(Toolbar&, const std::string& identifier,
                                                      bool willBeInserted) = 0;
    // The order of the identifiers becomes the order of the items. It is asked again on each
    // reload.
    virtual std::vector<std::string> toolbarDefaultItemIdentifiers(Toolbar&) = 0;
    // Unless overridden, the allowed items are the default ones.
    virtual std::vector<std::string> toolbarAllowedItemIdentifiers(Toolbar& toolbar) {
        return toolbarDefaultItemIdentifiers(toolbar);
    }
};

enum class ToolbarDisplayMode : int { defaultMode = 0, iconAndLabel = 1, iconOnly = 2, labelOnly = 3 };

// A window's toolbar as a model: items from the delegate's default identifiers (or added by code),
// validated through interface validation when the window updates.
class Toolbar : public foundation::Object, public NibObject {
    VL_OBJECT(Toolbar, foundation::Object)
public:
    static void registerProperties(PropertyTable& table);
    static void registerOutlets(OutletTable& table);

    const std::string& identifier() const { return m_identifier; }
    Ref<foundation::Object> delegate() const { return m_delegate.lock(); }
    // Setting a delegate fills the toolbar with its default items.
    void setDelegate(const Ref<foundation::Object>& delegate);
    // The live list, hidden or not; inserting, removing or reloading invalidates iterators into
    // it.
    const std::vector<Ref<ToolbarItem>>& items() const { return m_items; }
    // A copy, empty while the toolbar is hidden.
    std::vector<Ref<ToolbarItem>> visibleItems() const;
    // The first match, or null; nothing keeps two items from having the same identifier.
    Ref<ToolbarItem> itemWithIdentifier(const std::string& identifier) const;
    void insertItem(const std::string& identifier, std::size_t index);
    void insertItem(const Ref<ToolbarItem>& item, std::size_t index);
    void removeItemAt(std::size_t index);
    void reloadItems();
    void validateVisibleItems();

    bool isVisible() const { return m_visible; }
    // Changes the flag alone: the items stay, and visibleItems() returns them again once it is
    // true.
    void setVisible(bool visible) { m_visible = visible; }
    ToolbarDisplayMode displayMode() const { return m_displayMode; }
    void setDisplayMode(ToolbarDisplayMode mode) { m_displayMode = mode; }
    bool allowsUserCustomization() const { return m_allowsCustomization; }
    void setAllowsUserCustomization(bool flag) { m_allowsCustomization = flag; }
    bool autosavesConfiguration() const { return m_autosaves; }
    void setAutosavesConfiguration(bool flag) { m_autosaves = flag; }
    bool showsBaselineSeparator() const { return m_showsSeparator; }
    void setShowsBaselineSeparator(bool flag) { m_showsSeparator = flag; }
    Ref<Window> window() const { return m_window.lock(); }
    void attach(const Ref<Window>& window) { m_window = window; }

protected:
    Toolbar() = default;
    explicit Toolbar(std::string identifier) : m_identifier(std::move(identifier)) {}

private:
    // The delegate seen through its interface, or null.
    ToolbarDelegate* toolbarDelegate() const;
    Ref<ToolbarItem> makeItem(const std::string& identifier);

    std::string m_identifier;
    Weak<foundation::Object> m_delegate;
    // The owning references; each item's link back is weak, so the two do not keep each other
    // alive.
    std::vector<Ref<ToolbarItem>> m_items;
    bool m_visible{true};
    ToolbarDisplayMode m_displayMode{ToolbarDisplayMode::defaultMode};
    bool m_allowsCustomization{false};
    bool m_autosaves{false};
    bool m_showsSeparator{true};
    Weak<Window> m_window;
};

} // namespace appkit
