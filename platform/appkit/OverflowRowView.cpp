/*
 * Keeps a row's controls at their recorded widths and moves those that do not fit into a pull-down
 * menu. m_arranged records order, width and place: didAddSubview fills it, arrange uses it to
 * decide which views stay subviews, and fillOverflowMenu turns the controls left out into menu
 * items. An item that stands for a control, or for a pop-up's item without its own action, carries
 * an OverflowChoice, which chooseOverflowItem reads back. Since arrange itself adds and removes
 * subviews, m_arranging tells the callbacks to ignore its own changes.
 */
#include <appkit/OverflowRowView.h>

#include <appkit/Menu.h>
#include <appkit/MenuItem.h>
#include <appkit/PopUpButton.h>
#include <appkit/PropertyTable.h>

#include <foundation/ActionTable.h>

#include <algorithm>
#include <cmath>

namespace appkit {

using graphics::Rect;

namespace {

constexpr const char* overflowTitle = "\u00bb";

// A control as chosen from the row's pull-down: a click on it, or for a pop-up's item the pop-up choosing
// it, as its own menu would. Offered while the control is enabled, whatever the menus of its target would
// say of its action.
struct OverflowChoice {
    Weak<Control> control;
    // Negative means a click on the control itself; otherwise the index is the one in the pop-up's
    // own menu, as chooseItemAt takes it.
    long index{-1};
};

// Null when the sender is no menu item or carries another kind of object. The pointer leads into
// the item's own stored object, so use it while the sender is held and that object is unchanged.
const OverflowChoice* choiceOf(const Ref<foundation::Object>& sender) {
    auto item = foundation::dynamicCast<MenuItem>(sender);
    return item ? std::any_cast<OverflowChoice>(&item->representedObject()) : nullptr;
}

// What a person knows a control by in a menu: its tool tip says what it does where its title is a word
// or a sign.
std::string itemTitle(const View& view, const std::string& title) {
    return !view.toolTip().empty() ? view.toolTip() : title;
}

} // namespace

void OverflowRowView::registerProperties(PropertyTable& table) {
    table.add("spacing", &OverflowRowView::setSpacing);
    table.add("alignsLeading", &OverflowRowView::setAlignsLeading);
}

void OverflowRowView::registerActions(foundation::ActionTable& table) {
    table.add(
        "chooseOverflowItem:",
        [](foundation::Object& target, const Ref<foundation::Object>& sender) {
            static_cast<OverflowRowView&>(target).chooseOverflowItem(sender);
        },
        [](const foundation::Object&, const Ref<foundation::Object>& item) {
            // The control is looked up afresh at each validation, so an item whose control has
            // gone or been disabled since the menu was filled is refused.
            const auto* choice = choiceOf(item);
            auto control = choice ? choice->control.lock() : nullptr;
            return control && control->isEnabled();
        });
}

void OverflowRowView::didInit() {
    View::didInit();
    m_overflowButton = foundation::make<PopUpButton>(Rect(0, 0, 0, 26), true);
    m_overflowButton->setIdentifier("overflow");
    m_overflowButton->setToolTip("More");
    m_overflowButton->setAccessibilityLabel("More");
    // Item 0 of a pull-down is the title it shows, not a choice.
    m_overflowButton->addItem(overflowTitle);
}

void OverflowRowView::didAddSubview(const Ref<View>& view) {
    View::didAddSubview(view);
    // When arrange puts a view back, its entry must stay as it is: erasing and appending it here
    // would lose its place and invalidate the entry pointers arrange is holding.
    if (m_arranging || view == m_overflowButton) return;
    // A view its owner adds a second time moves to the end of the order and is measured again,
    // rather than being listed twice.
    std::erase_if(m_arranged, [&](const Arranged& entry) { return entry.view == view; });
    m_arranged.push_back({view, view->frame().width(), true});
}

std::vector<Ref<View>> OverflowRowView::arrangedSubviews() const {
    std::vector<Ref<View>> views;
    for (const auto& entry : m_arranged)
        views.push_back(entry.view);
    return views;
}

std::vector<Ref<View>> OverflowRowView::overflowingViews() const {
    std::vector<Ref<View>> views;
    for (const auto& entry : m_arranged)
        if (!entry.inRow && !entry.view->isHidden()) views.push_back(entry.view);
    return views;
}

// The old size is not needed: positions are worked out afresh from the recorded widths and the
// present bounds.
void OverflowRowView::resizeSubviews(graphics::Size) {
    arrange();
}

// The width is kept once it is positive. Filling the menu later does not change it, since a
// pull-down is measured by its displayed title alone.
double OverflowRowView::overflowButtonWidth() const {
    // Measured when first needed: a row that is never laid out (a print's) measures no text.
    if (m_overflowButton->frame().width() <= 0)
        m_overflowButton->setFrameSize({m_overflowButton->intrinsicContentSize().width, 26});
    return m_overflowButton->frame().width();
}

void OverflowRowView::subviewDidChangeHidden(View& view) {
    View::subviewDidChangeHidden(view);
    if (m_arranging || &view == m_overflowButton.get()) return;
    arrange();
}

// Arranging first lets the base layout run on the final set of subviews and frames. It also
// applies a new spacing or alignment, which the setters merely store.
void OverflowRowView::layout() {
    arrange();
    View::layout();
}

// Works in two passes: first count how many visible controls fit, then place them and settle the
// pull-down. With widths 60, 80 and 50, spacing 4, a pull-down 30 wide and a row of 180, all three
// need 198, so the row overflows. Two need 144, and 178 with the pull-down, so two stay. Lined up
// at the trailing edge they start at 2 and 66, and the pull-down takes 150 to 180.
void OverflowRowView::arrange() {
    if (m_arranging) return;
    m_arranging = true;
    const double width = bounds().width();
    const double height = bounds().height();
    std::vector<Arranged*> shown;
    for (auto& entry : m_arranged)
        if (!entry.view->isHidden()) shown.push_back(&entry);
    // Spacing counts between controls, not before the first, so a count of one gives just its
    // width.
    auto lineWidth = [&](std::size_t count) {
        double sum = 0;
        for (std::size_t index = 0; index < count; ++index)
            sum += shown[index]->width + (index ? m_spacing : 0);
        return sum;
    };
    std::size_t kept = shown.size();
    // The half point of slack keeps fractional widths from pushing a control out: 180.3 still fits
    // in 180.
    bool overflows = lineWidth(kept) > width + 0.5;
    const double overflowWidth = overflows ? overflowButtonWidth() : 0;
    if (overflows) {
        // The pull-down and the gap before it take room too, so they are part of the test as soon
        // as anything overflows.
        while (kept > 1 && lineWidth(kept) + m_spacing + overflowWidth > width + 0.5)
            --kept;
        kept = std::min(kept, shown.size() - 1);
    }
    const double used = lineWidth(kept) + (overflows ? m_spacing + overflowWidth : 0);
    double x = m_alignsLeading ? 0 : std::max(0.0, width - used);
    for (std::size_t index = 0; index < shown.size(); ++index) {
        auto& entry = *shown[index];
        entry.inRow = index < kept;
        if (!entry.inRow) {
            // The reference in m_arranged keeps the removed view alive until there is room for it
            // again.
            if (entry.view->superview().get() == this) entry.view->removeFromSuperview();
            continue;
        }
        if (entry.view->superview().get() != this) addSubview(entry.view);
        const double viewHeight = entry.view->frame().height();
        // The recorded width is used, not the frame's present one. Rounding applies to the frame
        // alone while x stays exact, so rounding errors do not add up along the row.
        entry.view->setFrame(
            Rect(std::round(x), std::round((height - viewHeight) / 2), entry.width, viewHeight));
        x += entry.width + m_spacing;
    }
    // A control its owner hid keeps its place in the row, hidden, for when it shows again.
    for (auto& entry : m_arranged)
        if (entry.view->isHidden()) {
            entry.inRow = true;
            if (entry.view->superview().get() != this) addSubview(entry.view);
        }
    if (overflows) {
        if (m_overflowButton->superview().get() != this) addSubview(m_overflowButton);
        const double buttonHeight = std::min(height, 26.0);
        m_overflowButton->setFrame(
            Rect(std::round(x), std::round((height - buttonHeight) / 2), overflowWidth, buttonHeight));
        // Must follow the loops above, because the menu is built from the inRow flags they set.
        fillOverflowMenu();
    } else if (m_overflowButton->superview()) {
        m_overflowButton->removeFromSuperview();
    }
    // Every path past the guard has to reach this line; with the flag left set, later calls would
    // return at once.
    m_arranging = false;
}

void OverflowRowView::fillOverflowMenu() {
    // Items go straight into the menu, not through the button's addItem, which drops an earlier
    // item with the same title; two controls may share one.
    auto menu = m_overflowButton->menu();
    menu->removeAllItems();
    menu->addItem(overflowTitle);
    for (const auto& view : overflowingViews()) {
        // The pop-up test comes before the button one because a pop-up is a button too, and would
        // otherwise get a single click item instead of a submenu.
        if (auto popUp = foundation::dynamicCast<PopUpButton>(view)) {
            // A pull-down has no selected item by default, so its displayed title names it
            // instead.
            auto item = menu->addItem(itemTitle(*popUp, popUp->pullsDown() ? popUp->displayedTitle()
                                                                           : popUp->titleOfSelectedItem()));
            auto submenu = foundation::make<Menu>();
            const auto items = popUp->itemArray();
            // The index counts separators and hidden items as well, so it still matches the
            // pop-up's own menu when it reaches chooseItemAt. A pull-down starts at 1 to leave out
            // its title.
            for (std::size_t index = popUp->pullsDown() ? 1 : 0; index < items.size(); ++index) {
                const auto& original = items[index];
                if (original->isSeparatorItem()) {
                    submenu->addItem(MenuItem::separatorItem());
                    continue;
                }
                auto copy = submenu->addItem(original->title());
                copy->setTag(original->tag());
                copy->setHidden(original->isHidden());
                if (original->action()) {
                    // An item with an action of its own sends it, and validates, as in the pop-up.
                    copy->setAction(original->action());
                    copy->setTarget(original->target());
                } else {
                    copy->setAction("chooseOverflowItem:");
                    copy->setTarget(selfRef());
                    copy->setRepresentedObject(OverflowChoice{popUp, static_cast<long>(index)});
                }
            }
            item->setSubmenu(submenu);
            continue;
        }
        auto control = foundation::dynamicCast<Control>(view);
        // A view that is no control has nothing to click, so it gets no item.
        if (!control) continue;
        auto button = foundation::dynamicCast<Button>(view);
        auto item = menu->addItem(itemTitle(*control, button ? button->title() : control->stringValue()),
                                  "chooseOverflowItem:");
        item->setTarget(selfRef());
        item->setTag(control->tag());
        item->setRepresentedObject(OverflowChoice{control});
        item->setEnabled(control->isEnabled());
    }
}

void OverflowRowView::chooseOverflowItem(const Ref<foundation::Object>& sender) {
    const auto* choice = choiceOf(sender);
    auto control = choice ? choice->control.lock() : nullptr;
    // Checked again here, since the control may have gone or been disabled after the menu was
    // filled.
    if (!control || !control->isEnabled()) return;
    if (choice->index < 0) {
        control->performClick(control);
        return;
    }
    if (auto popUp = foundation::dynamicCast<PopUpButton>(control)) popUp->chooseItemAt(choice->index);
}

// The first visible control sets the width: 60 wide with spacing 4 and a pull-down of 30 gives 94.
// The height is that of the tallest visible control, including those now in the pull-down, as they
// may come back. With none visible, minSize alone counts.
graphics::Size OverflowRowView::minimumLayoutSize() const {
    double least = 0;
    double height = 0;
    for (const auto& entry : m_arranged) {
        if (entry.view->isHidden()) continue;
        if (least == 0) least = entry.width + m_spacing + overflowButtonWidth();
        height = std::max(height, entry.view->frame().height());
    }
    return {std::max(minSize().width, least), std::max(minSize().height, height)};
}

} // namespace appkit
