/*
 * Holds what one toolbar item shows and does: its texts, image, optional view or menu, and the
 * action with its target. An item belongs to the toolbar that inserted it, which sets the link
 * back. Most setters only store their value, so a view showing the item has to read it again;
 * setEnabled also reaches the item's control.
 */
#pragma once

#include <appkit/UserInterfaceItem.h>

#include <graphics/Geometry.h>
#include <graphics/Image.h>

#include <optional>
#include <string>

namespace appkit {

// Spaces are ordinary items told apart by these identifiers alone, through isSpace().
inline const std::string toolbarFlexibleSpaceItemIdentifier{"NSToolbarFlexibleSpaceItem"};
inline const std::string toolbarSpaceItemIdentifier{"NSToolbarSpaceItem"};

// One item of a toolbar. Items are validated (autovalidates) by interface validation like menu items;
// an item with a view takes the view's enabled state from the validation too.
class ToolbarItem : public UserInterfaceItem {
    VL_OBJECT(ToolbarItem, UserInterfaceItem)
public:
    static void registerProperties(PropertyTable& table);
    static void registerOutlets(OutletTable& table);

    const std::string& itemIdentifier() const { return m_identifier; }
    const std::string& label() const { return m_label; }
    void setLabel(std::string label) { m_label = std::move(label); }
    const std::string& paletteLabel() const { return m_paletteLabel; }
    void setPaletteLabel(std::string label) { m_paletteLabel = std::move(label); }
    const std::string& toolTip() const { return m_toolTip; }
    void setToolTip(std::string tip) { m_toolTip = std::move(tip); }
    const std::optional<graphics::Image>& image() const { return m_image; }
    void setImage(std::optional<graphics::Image> image) { m_image = std::move(image); }
    foundation::Selector action() const override { return m_action; }
    void setAction(foundation::Selector action) { m_action = action; }
    // Null once the target is gone, just as when none was set.
    Ref<foundation::Object> target() const override { return m_target.lock(); }
    void setTarget(const Ref<foundation::Object>& target) { m_target = target; }
    long tag() const override { return m_tag; }
    void setTag(long tag) { m_tag = tag; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool autovalidates() const { return m_autovalidates; }
    // When off, validate() leaves the enabled state as code last set it.
    void setAutovalidates(bool flag) { m_autovalidates = flag; }
    bool isBordered() const { return m_bordered; }
    void setBordered(bool flag) { m_bordered = flag; }
    Ref<View> view() const { return m_view; }
    void setView(const Ref<View>& view) { m_view = view; }
    Ref<Menu> menu() const { return m_menu; }
    void setMenu(const Ref<Menu>& menu) { m_menu = menu; }
    bool isSpace() const;
    Ref<Toolbar> toolbar() const { return m_toolbar.lock(); }

    // Virtual so that a derived item can decide its state its own way; performClick and the
    // toolbar both call it.
    virtual void validate();
    // A click: the action to the target or along the chain, when enabled.
    bool performClick();

protected:
    ToolbarItem() = default;
    explicit ToolbarItem(std::string identifier) : m_identifier(std::move(identifier)) {}

private:
    // Lets Toolbar set and clear m_toolbar on insertion and removal, with no public setter for it.
    friend class Toolbar;
    std::string m_identifier;
    std::string m_label;
    std::string m_paletteLabel;
    std::string m_toolTip;
    std::optional<graphics::Image> m_image;
    foundation::Selector m_action;
    // Weak, so an item does not keep its target alive.
    Weak<foundation::Object> m_target;
    long m_tag{0};
    bool m_enabled{true};
    bool m_autovalidates{true};
    bool m_bordered{false};
    // Owned by the item, so the view lives on while the item does, whether or not it is in a
    // window.
    Ref<View> m_view;
    Ref<Menu> m_menu;
    // Weak because the toolbar owns the item; a strong reference would form a cycle.
    Weak<Toolbar> m_toolbar;
};

} // namespace appkit
