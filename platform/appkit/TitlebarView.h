#pragma once

#include <appkit/View.h>

#include <vector>

namespace appkit {

// The title area of a window that has a toolbar, which the window draws above its content. In the
// unified style the window's title and subtitle stand at the leading edge and the toolbar's items
// follow in their order, a flexible space taking the room that is left (shared when there are
// several), a space a fixed room; the separator style's line runs under it all. An item with a view of
// its own shows that view; any other shows as a ToolbarItemView. The items are laid out again whenever
// the toolbar's items change, and take their validated state each time the window updates.
class TitlebarView : public View {
    VL_OBJECT(TitlebarView, View)
public:
    static constexpr double unifiedHeight = 52;
    static constexpr double compactHeight = 38;
    static constexpr double edgeInset = 12;
    static constexpr double itemGap = 4;
    static constexpr double fixedSpaceWidth = 8;

    // The item views again from the toolbar when its items changed, each showing its item's state.
    void update();
    // Draws the title area's tree into the window's base space, where it meets the dirty rectangle when
    // there is one.
    void displayInWindow(graphics::GraphicsContext& context, const graphics::Rect* dirtyRect);
    void layout() override;
    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;
    bool isFlipped() const override { return true; }
    Ref<Responder> nextResponder() const override;

protected:
    explicit TitlebarView(const Ref<Window>& window);

private:
    void rebuild();
    bool showsTitle() const;
    double titleWidth() const;

    Weak<Window> m_owner;
    std::vector<Weak<ToolbarItem>> m_shown;
};

} // namespace appkit
