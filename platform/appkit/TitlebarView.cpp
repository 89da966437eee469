/*
 * Paints a window's title area and lines up its toolbar items beside the title. update() compares
 * the toolbar's visible items with m_shown, calls rebuild() if they differ, refreshes the item
 * views and then runs layout(). m_shown lists the items in order, spaces included, while the
 * subviews stand only for the items that are not spaces, so layout() walks both lists together.
 * The window is reached through a weak reference that is locked at each use, and without it there
 * is no title, toolbar or painting.
 */
#include <appkit/TitlebarView.h>

#include <appkit/Control.h>
#include <appkit/StylePainter.h>
#include <appkit/Toolbar.h>
#include <appkit/ToolbarItem.h>
#include <appkit/ToolbarItemView.h>
#include <appkit/Window.h>

#include <graphics/GraphicsContext.h>

#include <algorithm>
#include <cmath>

namespace appkit {

namespace {

const graphics::Font& titleFont() {
    static const auto font = graphics::Font::systemFont(13, graphics::FontWeight::bold);
    return font;
}

const graphics::Font& subtitleFont() {
    static const auto font = graphics::Font::systemFont(11);
    return font;
}

} // namespace

TitlebarView::TitlebarView(const Ref<Window>& window) : m_owner(window) {}

Ref<Responder> TitlebarView::nextResponder() const {
    if (auto owner = m_owner.lock()) return owner;
    return View::nextResponder();
}

bool TitlebarView::showsTitle() const {
    auto owner = m_owner.lock();
    return owner && owner->titleVisibility() == TitleVisibility::visible;
}

double TitlebarView::titleWidth() const {
    auto owner = m_owner.lock();
    if (!owner || !showsTitle()) return 0;
    double title = graphics::AttributedString(owner->title(), {.font = titleFont()}).size().width;
    double subtitle = graphics::AttributedString(owner->subtitle(), {.font = subtitleFont()}).size().width;
    // Title and subtitle share one left edge, so the wider one counts, rounded up: 80.2 and 95.4
    // give 96.
    return std::ceil(std::max(title, subtitle));
}

void TitlebarView::update() {
    auto owner = m_owner.lock();
    auto toolbar = owner ? owner->toolbar() : nullptr;
    auto items = toolbar ? toolbar->visibleItems() : std::vector<Ref<ToolbarItem>>{};
    bool same = items.size() == m_shown.size();
    // Testing same first keeps the index within m_shown when the sizes differ. An item that is
    // gone locks to null, matches no live item and so leads to a rebuild.
    for (std::size_t i = 0; same && i < items.size(); ++i)
        same = items[i] == m_shown[i].lock();
    if (!same) rebuild();
    for (const auto& subview : subviews())
        if (auto itemView = std::dynamic_pointer_cast<ToolbarItemView>(subview)) itemView->update();
    // Runs even without a rebuild, because the title's width, which sets where the items start,
    // may have changed.
    layout();
}

void TitlebarView::rebuild() {
    // Walks a copy, since removing a view changes the list of subviews.
    for (auto subview : std::vector<Ref<View>>(subviews()))
        subview->removeFromSuperview();
    m_shown.clear();
    auto owner = m_owner.lock();
    auto toolbar = owner ? owner->toolbar() : nullptr;
    if (!toolbar) return;
    const bool labels = toolbar->displayMode() == ToolbarDisplayMode::iconAndLabel ||
                        toolbar->displayMode() == ToolbarDisplayMode::labelOnly;
    for (const auto& item : toolbar->visibleItems()) {
        // Spaces are recorded before they are skipped: they get no view, but layout() needs their
        // place in the order.
        m_shown.push_back(item);
        if (item->isSpace()) continue;
        addSubview(item->view() ? item->view() : foundation::make<ToolbarItemView>(item, labels));
    }
}

void TitlebarView::layout() {
    auto b = bounds();
    // The widths in order, a flexible space taking a share of what is left.
    struct Slot {
        Ref<View> view;
        double width{0};
        bool flexible{false};
    };
    std::vector<Slot> slots;
    std::size_t next = 0;
    const auto& views = subviews();
    for (const auto& weak : m_shown) {
        auto item = weak.lock();
        if (!item) continue;
        if (item->itemIdentifier() == toolbarFlexibleSpaceItemIdentifier) {
            slots.push_back({nullptr, 0, true});
        } else if (item->itemIdentifier() == toolbarSpaceItemIdentifier) {
            slots.push_back({nullptr, fixedSpaceWidth, false});
        } else if (next < views.size()) {
            auto view = views[next++];
            double width = view->frame().width();
            // A view's intrinsic width wins when it has one; otherwise it keeps the width of its
            // present frame.
            if (auto size = view->intrinsicContentSize(); size.width > 0) width = size.width;
            slots.push_back({view, width, false});
        }
    }
    double x = edgeInset + (showsTitle() ? titleWidth() + 2 * edgeInset : 0);
    // The test for no slots keeps size() - 1 from wrapping round to a huge count.
    double used = slots.empty() ? 0 : itemGap * static_cast<double>(slots.size() - 1);
    long flexible = 0;
    for (const auto& slot : slots) {
        used += slot.width;
        if (slot.flexible) ++flexible;
    }
    // What the flexible spaces share. With a width of 600, an edgeInset of 10, x at 100 and 300
    // used, 190 is left, or 95 for each of two. When the items need more than there is, the spaces
    // shrink to 0 and the items run on to the right.
    double spare = std::max(0.0, b.width() - edgeInset - x - used);
    for (auto& slot : slots) {
        // Divides only for a flexible slot, so the count is at least 1.
        if (slot.flexible) slot.width = spare / static_cast<double>(flexible);
        if (slot.view) {
            double height =
                std::min(b.height(), std::max(slot.view->frame().height(), ToolbarItemView::height));
            // Item views always get their fixed height; other views keep their own, raised to that
            // height if lower but capped at the bar's.
            if (std::dynamic_pointer_cast<ToolbarItemView>(slot.view)) height = ToolbarItemView::height;
            slot.view->setFrame({x, std::floor((b.height() - height) / 2), slot.width, height});
        }
        x += slot.width + itemGap;
    }
    // Comes last, when the subviews already have their new frames.
    View::layout();
}

void TitlebarView::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    auto owner = m_owner.lock();
    if (!owner) return;
    auto b = bounds();
    context.setFillColor(graphics::Color::windowBackgroundColor());
    context.fill(b);
    if (showsTitle()) {
        graphics::AttributedString title(
            owner->title(), {.font = titleFont(), .foregroundColor = graphics::Color::labelColor()});
        graphics::AttributedString subtitle(
            owner->subtitle(),
            {.font = subtitleFont(), .foregroundColor = graphics::Color::secondaryLabelColor()});
        double titleHeight = title.size().height;
        // An empty subtitle counts as no height, so the title alone is centred. In a bar 52 high,
        // a title of 16 and a subtitle of 14 start at 11.
        double subtitleHeight = owner->subtitle().empty() ? 0 : subtitle.size().height;
        double top = std::floor((b.height() - titleHeight - subtitleHeight) / 2);
        context.drawString(title, {edgeInset, top, titleWidth() + 1, titleHeight});
        if (subtitleHeight > 0)
            context.drawString(subtitle, {edgeInset, top + titleHeight, titleWidth() + 1, subtitleHeight});
    }
    if (owner->titlebarSeparatorStyle() != TitlebarSeparatorStyle::none) {
        context.setFillColor(graphics::Color::separatorColor());
        context.fill({b.x(), b.maxY() - 1, b.width(), 1});
    }
}

// Draws the area straight into the window's context, limited to dirtyRect if there is one; null
// means all of it.
void TitlebarView::displayInWindow(graphics::GraphicsContext& context, const graphics::Rect* dirtyRect) {
    context.saveGState();
    const auto f = frame();
    // Into the title area's own space, as a view's superview takes it into a subview's.
    context.translateBy(f.x(), f.y());
    if (isFlipped()) {
        // Moving up by the height and then turning y over puts the origin at the top edge with y
        // growing downwards.
        context.translateBy(0, f.height());
        context.scaleBy(1, -1);
    }
    if (!dirtyRect) {
        displayHierarchy(context);
    } else if (auto met = dirtyRect->intersection(f); !met.isNull() && !met.isEmpty()) {
        double y = met.minY() - f.minY();
        // The overlap must be turned over like the context: in a frame 50 high, a strip 10 high
        // that starts 10 above the bottom has its top at 50 - 10 - 10 = 30.
        if (isFlipped()) y = f.height() - y - met.height();
        displayHierarchy(context, {met.minX() - f.minX(), y, met.width(), met.height()});
    }
    context.restoreGState();
}

} // namespace appkit
