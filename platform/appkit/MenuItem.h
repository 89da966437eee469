/*
 * Holds the state of one menu entry: what it shows, what it sends and what hangs below it. The
 * setters for plain values only store them, so a change reaches neither the menu nor the screen
 * from here. Menu is a friend and maintains the back link as items come and go, while setSubmenu
 * maintains the link from a submenu to its supermenu. Ownership runs downward, from menu to item
 * to submenu, and the links upward are weak.
 */
#pragma once

#include <appkit/Event.h>
#include <appkit/UserInterfaceItem.h>

#include <graphics/AttributedString.h>
#include <graphics/Image.h>

#include <any>
#include <optional>
#include <string>

namespace appkit {

enum class ControlStateValue : int { mixed = -1, off = 0, on = 1 };

// One entry of a menu. Its target is weak; without one the action goes along the responder chain.
class MenuItem : public UserInterfaceItem {
    VL_OBJECT(MenuItem, UserInterfaceItem)
public:
    static void registerProperties(PropertyTable& table);
    static void registerOutlets(OutletTable& table);

    static Ref<MenuItem> separatorItem();

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    const std::optional<graphics::AttributedString>& attributedTitle() const { return m_attributedTitle; }
    void setAttributedTitle(std::optional<graphics::AttributedString> title) {
        m_attributedTitle = std::move(title);
    }
    foundation::Selector action() const override { return m_action; }
    void setAction(foundation::Selector action) { m_action = action; }
    // Null when no target was set and also once the target has been destroyed.
    Ref<foundation::Object> target() const override { return m_target.lock(); }
    void setTarget(const Ref<foundation::Object>& target) { m_target = target; }
    long tag() const override { return m_tag; }
    void setTag(long tag) { m_tag = tag; }
    ControlStateValue state() const { return m_state; }
    void setState(ControlStateValue state) { m_state = state; }
    bool isEnabled() const { return m_enabled; }
    // Lasts only until the next Menu::update() when the menu autoenables its items, except on
    // separators, which update() skips.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    // There is no public setter: the flag comes from separatorItem() or from an interface file.
    bool isSeparatorItem() const { return m_separator; }
    const std::string& keyEquivalent() const { return m_keyEquivalent; }
    void setKeyEquivalent(std::string key) { m_keyEquivalent = std::move(key); }
    ModifierFlags keyEquivalentModifierMask() const { return m_keyModifiers; }
    void setKeyEquivalentModifierMask(ModifierFlags mask) { m_keyModifiers = mask; }
    // Empty until set; a reader needs the exact stored type for std::any_cast.
    const std::any& representedObject() const { return m_representedObject; }
    void setRepresentedObject(std::any object) { m_representedObject = std::move(object); }
    const std::string& toolTip() const { return m_toolTip; }
    void setToolTip(std::string tip) { m_toolTip = std::move(tip); }
    int indentationLevel() const { return m_indentation; }
    void setIndentationLevel(int level) { m_indentation = level; }
    const std::string& imageName() const { return m_imageName; }
    void setImageName(std::string name) { m_imageName = std::move(name); }
    const std::optional<graphics::Image>& image() const { return m_image; }
    void setImage(std::optional<graphics::Image> image) { m_image = std::move(image); }
    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }

    Ref<Menu> submenu() const { return m_submenu; }
    void setSubmenu(const Ref<Menu>& submenu);
    bool hasSubmenu() const { return m_submenu != nullptr; }
    Ref<Menu> menu() const { return m_menu.lock(); }

protected:
    // Protected, so items are made through foundation::make or as the base of a subclass.
    MenuItem() = default;
    MenuItem(std::string title, foundation::Selector action = {}, std::string keyEquivalent = {})
        : m_title(std::move(title)), m_action(action), m_keyEquivalent(std::move(keyEquivalent)) {}

private:
    friend class Menu;
    std::string m_title;
    std::optional<graphics::AttributedString> m_attributedTitle;
    foundation::Selector m_action;
    Weak<foundation::Object> m_target;
    long m_tag{0};
    ControlStateValue m_state{ControlStateValue::off};
    bool m_enabled{true};
    bool m_hidden{false};
    bool m_separator{false};
    std::string m_keyEquivalent;
    // Command is the default, so a key equivalent without modifiers needs an explicit empty mask.
    ModifierFlags m_keyModifiers{modifier::command};
    std::any m_representedObject;
    std::string m_toolTip;
    int m_indentation{0};
    std::string m_imageName;
    std::optional<graphics::Image> m_image;
    std::string m_identifier;
    Ref<Menu> m_submenu;
    // Weak because the menu owns its items; a strong link back would keep both alive. It is empty
    // while the item is in no menu.
    Weak<Menu> m_menu;
};

} // namespace appkit
