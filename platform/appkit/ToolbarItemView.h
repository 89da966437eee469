#pragma once

#include <appkit/Button.h>

namespace appkit {

// How a toolbar item that has no view of its own shows in the title area: its image (and, in a mode
// that shows labels, its label), a small arrow when it opens a menu, greyed while disabled. Its title
// is the item's label, so that it is found by it. A click validates the item, ends the window's
// editing as any button does, and then opens the item's menu under it or sends the item's action.
class ToolbarItemView : public Button {
    VL_OBJECT(ToolbarItemView, Button)
public:
    static constexpr double buttonWidth = 32;
    static constexpr double menuArrowWidth = 12;
    static constexpr double height = 28;

    Ref<ToolbarItem> item() const { return m_item.lock(); }
    // Takes the item's state: label, image, tooltip, enabled.
    void update();
    graphics::Size intrinsicContentSize() const override;

    void performClick(const Ref<foundation::Object>& sender = nullptr) override;
    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;

protected:
    ToolbarItemView(const Ref<ToolbarItem>& item, bool showsLabel);

private:
    Weak<ToolbarItem> m_item;
    bool m_showsLabel{false};
};

} // namespace appkit
