#pragma once

#include <appkit/Button.h>

#include <string>
#include <vector>

namespace appkit {

enum class PopUpArrowPosition : int { noArrow = 0, arrowAtCenter = 1, arrowAtBottom = 2 };

// A pop-up (one item selected, shown as the title) or a pull-down (item 0 is the title and is never
// chosen). Choosing an item selects it and sends the item's action when it has one, else the
// button's own; the menu's items without an action validate against the button's action.
class PopUpButton : public Button {
    VL_OBJECT(PopUpButton, Button)
public:
    static void registerProperties(PropertyTable& table);
    static void registerOutlets(OutletTable& table);

    bool pullsDown() const { return m_pullsDown; }
    void setPullsDown(bool flag) { m_pullsDown = flag; }
    Ref<Menu> menu() const override { return m_menu; }
    void setMenu(const Ref<Menu>& menu) override;
    bool autoenablesItems() const;
    void setAutoenablesItems(bool flag);
    PopUpArrowPosition arrowPosition() const { return m_arrowPosition; }
    void setArrowPosition(PopUpArrowPosition position) { m_arrowPosition = position; }

    void addItem(std::string title);
    void addItems(const std::vector<std::string>& titles);
    void insertItem(std::string title, std::size_t index);
    void removeItem(std::size_t index);
    void removeAllItems();
    std::vector<Ref<MenuItem>> itemArray() const;
    std::size_t numberOfItems() const;
    Ref<MenuItem> item(long index) const;
    Ref<MenuItem> lastItem() const;
    Ref<MenuItem> itemWithTitle(const std::string& title) const;
    std::vector<std::string> itemTitles() const;
    long indexOfItem(const Ref<MenuItem>& item) const;
    long indexOfItemWithTag(long tag) const;
    long indexOfItemWithTitle(const std::string& title) const;

    // -1 selects nothing.
    void selectItemAt(long index);
    bool selectItemWithTag(long tag);
    void selectItemWithTitle(const std::string& title);
    void selectItem(const Ref<MenuItem>& item);
    Ref<MenuItem> selectedItem() const;
    long indexOfSelectedItem() const;
    std::string titleOfSelectedItem() const;
    // The selected item's tag; -1 with no selection.
    long selectedTag() const;
    // Shown on the button: item 0's title when pulling down, else the selected item's.
    std::string displayedTitle() const;

    // The user's choice of an item (validated first); false when the item is disabled or is the
    // pull-down's title.
    bool chooseItemAt(long index);
    void synchronizeTitleAndSelectedItem() {}

    std::any objectValue() const override { return static_cast<std::int64_t>(indexOfSelectedItem()); }
    void setObjectValue(std::any value) override;
    void performClick(const Ref<foundation::Object>& sender = nullptr) override;
    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;
    // Wide enough for the title and the arrows: a pull-down's title, a pop-up's widest item.
    graphics::Size intrinsicContentSize() const override;
    // The title shown now, whole.
    graphics::Size wholeTitleSize() const override;

protected:
    PopUpButton();
    PopUpButton(const graphics::Rect& frame, bool pullsDown);
    void didInit() override;

private:
    Ref<Menu> m_menu;
    bool m_pullsDown{false};
    long m_selected{-1};
    PopUpArrowPosition m_arrowPosition{PopUpArrowPosition::arrowAtCenter};
};

} // namespace appkit
