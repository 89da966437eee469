#pragma once

#include <appkit/Forward.h>

#include <foundation/Object.h>

#include <map>
#include <string>
#include <vector>

namespace appkit {

inline const std::string touchBarItemIdentifierFlexibleSpace{"NSTouchBarItemIdentifierFlexibleSpace"};
inline const std::string touchBarItemIdentifierFixedSpaceSmall{"NSTouchBarItemIdentifierFixedSpaceSmall"};
inline const std::string touchBarItemIdentifierFixedSpaceLarge{"NSTouchBarItemIdentifierFixedSpaceLarge"};

// One item of a touch bar; custom items hold a view (a button, usually). Touch-bar items are not
// validated: code sets their buttons' state.
class TouchBarItem : public foundation::Object {
    VL_OBJECT(TouchBarItem, foundation::Object)
public:
    const std::string& identifier() const { return m_identifier; }
    Ref<View> view() const { return m_view; }
    void setView(const Ref<View>& view) { m_view = view; }
    const std::string& customizationLabel() const { return m_customizationLabel; }
    void setCustomizationLabel(std::string label) { m_customizationLabel = std::move(label); }
    float visibilityPriority() const { return m_visibilityPriority; }
    void setVisibilityPriority(float priority) { m_visibilityPriority = priority; }
    bool isSpace() const;
    // The driver's touch: clicks the item's control when it has one and it is enabled.
    bool press();

protected:
    TouchBarItem() = default;
    explicit TouchBarItem(std::string identifier) : m_identifier(std::move(identifier)) {}

private:
    std::string m_identifier;
    Ref<View> m_view;
    std::string m_customizationLabel;
    float m_visibilityPriority{0};
};

// What a touch bar asks its delegate (any object that also derives from this).
class TouchBarDelegate {
public:
    virtual ~TouchBarDelegate() = default;
    virtual Ref<TouchBarItem> touchBarMakeItem(TouchBar&, const std::string& identifier) = 0;
};

// A touch bar as a model: identifiers in order, items made by the delegate (or given as templates)
// on first use and kept.
class TouchBar : public foundation::Object {
    VL_OBJECT(TouchBar, foundation::Object)
public:
    const std::vector<std::string>& defaultItemIdentifiers() const { return m_identifiers; }
    void setDefaultItemIdentifiers(std::vector<std::string> identifiers);
    const std::string& customizationIdentifier() const { return m_customizationIdentifier; }
    void setCustomizationIdentifier(std::string identifier) {
        m_customizationIdentifier = std::move(identifier);
    }
    const std::string& principalItemIdentifier() const { return m_principal; }
    void setPrincipalItemIdentifier(std::string identifier) { m_principal = std::move(identifier); }
    const std::string& escapeKeyReplacementItemIdentifier() const { return m_escape; }
    void setEscapeKeyReplacementItemIdentifier(std::string identifier) { m_escape = std::move(identifier); }
    Ref<foundation::Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const Ref<foundation::Object>& delegate) { m_delegate = delegate; }
    void setTemplateItems(const std::vector<Ref<TouchBarItem>>& items);

    // The item for an identifier: a template, a space, or the delegate's (kept once made).
    Ref<TouchBarItem> itemForIdentifier(const std::string& identifier);
    // The items of the default identifiers, in order, leaving out identifiers nobody makes.
    std::vector<Ref<TouchBarItem>> items();

protected:
    TouchBar() = default;

private:
    std::vector<std::string> m_identifiers;
    std::string m_customizationIdentifier;
    std::string m_principal;
    std::string m_escape;
    Weak<foundation::Object> m_delegate;
    std::map<std::string, Ref<TouchBarItem>> m_items;
};

} // namespace appkit
