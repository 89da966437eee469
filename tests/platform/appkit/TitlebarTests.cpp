/*
 * Puts a window with a toolbar on screen, then checks what the title area draws, where it lies and
 * which actions its items send. Before each test SetUp() builds the window, the toolbar and an
 * Actions object that serves as the items' target. The tests read positions from a recorded
 * drawing or from the item views, and send clicks through the application as real mouse events.
 * What Actions has recorded shows which clicks got through, while its flag decides whether Delete
 * may act once the window has updated.
 */
#include "AppKitFixture.h"

#include <appkit/Menu.h>
#include <appkit/SearchField.h>
#include <appkit/Toolbar.h>
#include <appkit/ToolbarItem.h>
#include <appkit/ToolbarItemView.h>
#include <appkit/Window.h>

#include <foundation/ActionTable.h>

#include <graphics/Image.h>
#include <graphics/RecordingContext.h>

#include <string>
#include <vector>

namespace titlebar_tests {

using namespace appkit;
using foundation::make;

namespace {

// The window's controller for the toolbar's actions: "add:" always, "remove:" only while allowed.
class Actions : public foundation::Object {
    VL_OBJECT(Actions, foundation::Object)
public:
    // Holds one entry per call in the order of arrival, so a single comparison shows which actions
    // ran and how often.
    std::vector<std::string> sent;
    bool canRemoveNow{false};
    void add(const Ref<foundation::Object>&) { sent.push_back("add"); }
    void remove(const Ref<foundation::Object>&) { sent.push_back("remove"); }
    bool canRemove() const { return canRemoveNow; }

protected:
    Actions() = default;
    static void registerActions(foundation::ActionTable& table) {
        table.add<Actions>("add:", &Actions::add);
        // The names here must match the selectors given to the items and the menu, colon included.
        table.add<Actions>("remove:", &Actions::remove, &Actions::canRemove);
    }
};

// The identifier is derived from the label, so two items with the same label would share it. An
// empty action with a null target suits an item that only opens a menu.
Ref<ToolbarItem> button(const std::string& label, const char* symbol, foundation::Selector action,
                        const Ref<foundation::Object>& target) {
    auto item = make<ToolbarItem>("item." + label);
    item->setLabel(label);
    item->setImage(graphics::Image::systemSymbol(symbol));
    item->setAction(action);
    item->setTarget(target);
    return item;
}

class TitlebarTest : public AppKitTest {
protected:
    void SetUp() override {
        AppKitTest::SetUp();
        actions = make<Actions>();
        // The height of 300 is the content's alone; the expected positions in the tests are worked
        // out from this size.
        window = make<Window>(graphics::Rect(0, 0, 500, 300), windowStyle::standard);
        window->setTitle("Keywords");
        window->setSubtitle("Keywords in all: 3");
        window->setToolbarStyle(ToolbarStyle::unified);
        toolbar = make<Toolbar>("test");
        toolbar->insertItem(button("Create", "plus", "add:", actions), 0);
        toolbar->insertItem(button("Delete", "minus", "remove:", actions), 1);
        toolbar->insertItem(toolbarFlexibleSpaceItemIdentifier, 2);
        files = button("Files", "doc.badge.ellipsis", {}, nullptr);
        filesMenu = make<Menu>("Files");
        filesMenu->addItem("Import", "add:")->setTarget(actions);
        files->setMenu(filesMenu);
        toolbar->insertItem(files, 3);
        // Inserting at 2 pushes the first space to 3 and Files to 4, so the order becomes Create,
        // Delete, space, space, Files.
        toolbar->insertItem(toolbarFlexibleSpaceItemIdentifier, 2);
        window->setToolbar(toolbar);
        window->makeKeyAndOrderFront();
    }
    // Searches the title area's direct subviews, and the cast skips those that are not item views.
    // The toolbar must be visible, since without it there is no titlebar view to search. An
    // unknown label gives null, which the callers do not expect.
    Ref<ToolbarItemView> itemView(const std::string& label) {
        for (const auto& view : window->titlebarView()->subviews())
            if (auto item = std::dynamic_pointer_cast<ToolbarItemView>(view); item && item->title() == label)
                return item;
        return nullptr;
    }
    // Presses and releases at the view's centre, converted to window coordinates. The event
    // carries its window because it goes in through the application, not through the window
    // itself.
    void click(const Ref<View>& view) {
        auto location = view->convertPointTo(view->bounds().center(), nullptr);
        for (auto type : {EventType::leftMouseDown, EventType::leftMouseUp}) {
            auto event = Event::mouse(type, location);
            event.window = window;
            Application::shared()->sendEvent(event);
        }
    }

    Ref<Actions> actions;
    Ref<Window> window;
    Ref<Toolbar> toolbar;
    Ref<ToolbarItem> files;
    Ref<Menu> filesMenu;
};

} // namespace

TEST_F(TitlebarTest, theToolbarIsDrawnAboveTheContentWithTheTitleAndItsItemsInOrder) {
    EXPECT_EQ(window->titlebarHeight(), 52);
    // The title area adds to the window instead of taking from the content: 300 + 52 = 352. It
    // starts at y = 300 because y grows upwards.
    EXPECT_EQ(window->displaySize(), (graphics::Size{500, 352}));
    EXPECT_EQ(window->titlebarRect(), (graphics::Rect{0, 300, 500, 52}));
    graphics::RecordingContext context;
    window->display(context);
    EXPECT_EQ(context.texts(), (std::vector<std::string>{"Keywords", "Keywords in all: 3"}));
    std::vector<std::string> symbols;
    std::vector<double> opacities;
    // Images are recorded in drawing order, and the flexible spaces draw none, so three entries
    // stand for five items.
    for (const auto& image : context.items(graphics::DisplayItem::Kind::image)) {
        symbols.push_back(image.symbolName());
        opacities.push_back(image.opacity);
        EXPECT_GT(image.baseRect().minY(), 300) << "in the title area, above the content";
    }
    EXPECT_EQ(symbols, (std::vector<std::string>{"plus", "minus", "doc.badge.ellipsis"}));
    EXPECT_EQ(opacities[0], 1);
    EXPECT_LT(opacities[1], 1) << "Delete is not allowed now: validated, it shows disabled";

    // The two flexible spaces share the room between Delete and Files, which ends at the trailing edge.
    auto create = itemView("Create")->convertRectTo(itemView("Create")->bounds(), nullptr);
    auto remove = itemView("Delete")->convertRectTo(itemView("Delete")->bounds(), nullptr);
    auto filesRect = itemView("Files")->convertRectTo(itemView("Files")->bounds(), nullptr);
    EXPECT_LT(create.maxX(), remove.minX());
    // A margin of 12 remains at the trailing edge, so Files ends at 488.
    EXPECT_NEAR(filesRect.maxX(), 500 - 12, 0.5);
    EXPECT_GT(filesRect.width(), create.width()) << "room for the menu's arrow";
    // The middle of the title area is 300 + 52 / 2 = 326.
    EXPECT_NEAR(create.midY(), 326, 0.5) << "centred in the title area";

    // No visible toolbar, no title area: the desktop's frame shows the title.
    toolbar->setVisible(false);
    EXPECT_EQ(window->displaySize(), (graphics::Size{500, 300}));
    EXPECT_FALSE(window->titlebarView());
    toolbar->setVisible(true);
    window->setToolbarStyle(ToolbarStyle::unifiedCompact);
    EXPECT_EQ(window->titlebarHeight(), 38);
    // With full-size content the title area lies over the content, so it starts at 300 - 38 = 262
    // and the window grows no taller.
    window->setStyleMask(window->styleMask() | windowStyle::fullSizeContentView);
    EXPECT_EQ(window->titlebarRect(), (graphics::Rect{0, 262, 500, 38})) << "over the content's top";
    EXPECT_EQ(window->displaySize(), (graphics::Size{500, 300}));
}

TEST_F(TitlebarTest, aClickOnAnItemSendsItsActionOrOpensItsMenuOnceValidated) {
    click(itemView("Create"));
    click(itemView("Delete"));
    EXPECT_EQ(actions->sent, (std::vector<std::string>{"add"})) << "Delete is disabled";
    actions->canRemoveNow = true;
    // The flag is a plain bool that notifies nobody; the update is what lets the item's view take
    // on the new state.
    window->update();
    EXPECT_TRUE(itemView("Delete")->isEnabled());
    click(itemView("Delete"));
    EXPECT_EQ(actions->sent, (std::vector<std::string>{"add", "remove"}));
    EXPECT_EQ(window->cursorAt(itemView("Delete")->convertPointTo({4, 4}, nullptr)), Cursor::arrow);

    click(itemView("Files"));
    EXPECT_EQ(Application::shared()->contextMenu(), filesMenu);
    EXPECT_EQ(Application::shared()->contextMenuView(), itemView("Files"));
    // The anchor is compared with the view's own bounds, so it is in the item's coordinates, not
    // the window's.
    EXPECT_EQ(filesMenu->anchor().rect, itemView("Files")->bounds()) << "the menu drops from its button";

    // An item's own view (a search field) sits in the bar and takes the typing.
    auto search = make<SearchField>();
    search->setFrame({0, 0, 160, 22});
    auto searchItem = make<ToolbarItem>("search");
    searchItem->setView(search);
    // Index 4 puts the search item just before Files, which moves to 5.
    toolbar->insertItem(searchItem, 4);
    window->update();
    // The search field is itself a child of the titlebar view, with no item view around it, so
    // itemView() would not find it.
    EXPECT_EQ(search->superview(), window->titlebarView());
    click(search);
    EXPECT_TRUE(search->isEditing());
}

} // namespace titlebar_tests
