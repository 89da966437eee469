/*
 * Tests the family of table cells that show one object value each. Setting a value runs a fixed
 * sequence: observations stop, start again if there is a value, and the component reloads; reuse
 * runs the same steps with no value. Cells are either made in code, where awakeFromNib is called
 * by hand, or loaded as prototypes of a table and fetched by their identifier. The last tests
 * cover the button cells, whose menu comes from the table around them and whose opening goes
 * through the shared application object.
 */
#include <VelloranForPhotos/kit/FileItemTableCellView.h>

#include <VelloranForPhotos/kit/FileButtonTableCellView.h>
#include <VelloranForPhotos/kit/FileHeaderTableCellView.h>
#include <VelloranForPhotos/kit/FileImageTableCellView.h>
#include <VelloranForPhotos/kit/FileMoreTableCellView.h>
#include <VelloranForPhotos/kit/FileTableRowView.h>
#include <VelloranForPhotos/kit/FileTextTableCellView.h>
#include <VelloranForPhotos/kit/KitRegistration.h>

#include <appkit/Application.h>
#include <appkit/Button.h>
#include <appkit/InterfaceLoader.h>
#include <appkit/Menu.h>
#include <appkit/MenuItem.h>
#include <appkit/Registration.h>
#include <appkit/StackView.h>
#include <appkit/TableView.h>
#include <appkit/TextField.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace file_item_table_cell_view_tests {

using foundation::make;
using foundation::Ref;
using graphics::Rect;
using namespace velloran;

namespace {

// Writes down the steps the base runs, in order.
class JournalCell : public FileTextTableCellView {
    VL_OBJECT(JournalCell, FileTextTableCellView)
public:
    // Start and stop only write to the journal and do not call the base, whereas the reload does
    // its real work first and is noted afterwards. That way the text field still follows the
    // value.
    void startObservations() override { journal.push_back("start"); }
    void stopObservations() override { journal.push_back("stop"); }
    void reloadComponentValue() override {
        FileTextTableCellView::reloadComponentValue();
        journal.push_back("reload");
    }
    std::vector<std::string> journal;

protected:
    explicit JournalCell(const Rect& frame) : FileTextTableCellView(frame) {}
};

// A bare object with no behaviour, used where a case needs a value that is an object and not a
// string.
class Subject : public foundation::Object {
    VL_OBJECT(Subject, foundation::Object)
protected:
    Subject() = default;
};

} // namespace

// Stopping comes first in every case, even when the same value is set again, so observations of
// the old value never overlap those of the new one. A null object reference counts as no value
// although the std::any holding it is not empty: its steps lack "start", just like those of nil.
TEST(FileItemTableCellView, objectValueChangesStopThenStartOnlyWithAValueThenReload) {
    auto cell = make<JournalCell>(Rect(0, 0, 300, 38));
    cell->awakeFromNib();
    struct Case {
        const char* name;
        std::any value;
        std::vector<std::string> steps;
    } cases[] = {
        // The text cell reloads once more after the base's steps.
        {"a value", std::string("IMG_0001.JPG"), {"stop", "start", "reload", "reload"}},
        {"the same value again", std::string("IMG_0001.JPG"), {"stop", "start", "reload", "reload"}},
        {"an object", Ref<foundation::Object>(make<Subject>()), {"stop", "start", "reload", "reload"}},
        {"a null object", Ref<foundation::Object>(), {"stop", "reload", "reload"}},
        {"nil", std::any(), {"stop", "reload", "reload"}},
    };
    for (auto& c : cases) {
        // Without this the steps of awakeFromNib or of the previous case could be counted again.
        cell->journal.clear();
        cell->setObjectValue(c.value);
        EXPECT_EQ(cell->journal, c.steps) << c.name;
    }

    cell->setObjectValue(std::string("IMG_0001.JPG"));
    cell->journal.clear();
    // The cell has a value at this point, so reuse has something to drop. It leaves the same steps
    // as setting nil and an empty text field, so no old file name shows in the next row.
    cell->prepareForReuse();
    EXPECT_FALSE(cell->objectValue().has_value());
    EXPECT_EQ(cell->journal, (std::vector<std::string>{"stop", "reload", "reload"}));
    EXPECT_EQ(cell->textTextField()->stringValue(), "");
}

// The column identifier ties a cell class to its table column, and the default identifier is what
// a table looks it up by. The image cell breaks the pattern: its column carries the class name
// itself and does not end in "Column", and the interface description further down spells it that
// way too.
TEST(FileItemTableCellView, familyNamesItsColumnsAndReuseIdentifiers) {
    struct Case {
        Ref<FileItemTableCellView> cell;
        const char* column;
        const char* identifier;
    } cases[] = {
        {make<FileItemTableCellView>(), "FileItemTableColumn", "FileItemTableCellView"},
        {make<FileTextTableCellView>(), "FileTextTableColumn", "FileTextTableCellView"},
        {make<FileImageTableCellView>(), "FileImageTableCellView", "FileImageTableCellView"},
        {make<FileButtonTableCellView>(), "FileButtonTableColumn", "FileButtonTableCellView"},
        {make<FileMoreTableCellView>(), "FileMoreTableColumn", "FileMoreTableCellView"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.cell->classColumnIdentifier(), c.column);
        EXPECT_EQ(c.cell->classDefaultIdentifier(), c.identifier);
        EXPECT_EQ(c.cell->identifier(), c.identifier);
        EXPECT_EQ(std::string(c.cell->className()), c.identifier) << "reuse identifiers are class names";
        // The height is asked of the class and not of a cell, and the value passed in is a string
        // that means nothing to it.
        EXPECT_EQ(FileItemTableCellView::height(std::string("anything")), 38);
    }
    EXPECT_EQ(make<FileHeaderTableCellView>()->identifier(), "FileHeaderTableCellView");
    EXPECT_EQ(make<FileTableRowView>()->identifier(), "FileTableRowView");
}

TEST(FileItemTableCellView, cellsComeAssembledFromInterfaceFiles) {
    // The description below names its classes as plain strings, so both the appkit classes and the
    // kit's own are registered before it is loaded.
    appkit::registerClasses();
    registerKitClasses();
    auto contents = appkit::InterfaceLoader::loadString(R"({
        "format": 1,
        "objects": [
          { "class": "TableView", "id": "table",
            "tableColumns": [ { "class": "TableColumn", "identifier": "FileTextTableColumn" },
                              { "class": "TableColumn", "identifier": "FileImageTableCellView" } ],
            "prototypes": [ { "class": "FileTextTableCellView", "identifier": "FileTextTableCellView" },
                            { "class": "FileImageTableCellView", "identifier": "FileImageTableCellView" },
                            { "class": "FileHeaderTableCellView", "identifier": "FileHeaderTableCellView" } ] }
        ] })",
                                                        "FileList", nullptr);
    auto table = contents.object<appkit::TableView>("table");
    auto text =
        foundation::dynamicCast<FileTextTableCellView>(table->makeView("FileTextTableCellView", nullptr));
    // The cast gives null for a view of another class, and the lines after it use the pointer, so
    // the test has to stop here.
    ASSERT_TRUE(text);
    EXPECT_EQ(text->stackView()->superview(), text);
    EXPECT_EQ(text->stackView()->views(appkit::StackViewGravity::leading).size(), 1u);
    EXPECT_EQ(text->stackView()->spacing(), 12);
    EXPECT_EQ(text->textTextField()->lineBreakMode(), graphics::LineBreakMode::byTruncatingTail);
    EXPECT_FALSE(text->textTextField()->isSelectable());
    text->setObjectValue(std::string("IMG_0001.JPG"));
    EXPECT_EQ(text->textTextField()->stringValue(), "IMG_0001.JPG");
    // A number is not a string, so the field is emptied instead of keeping the file name from the
    // line above.
    text->setObjectValue(42);
    EXPECT_EQ(text->textTextField()->stringValue(), "");

    auto image =
        foundation::dynamicCast<FileImageTableCellView>(table->makeView("FileImageTableCellView", nullptr));
    ASSERT_TRUE(image);
    image->setObjectValue(std::string("checkmark.circle"));
    ASSERT_TRUE(image->selectionButton()->image());
    EXPECT_EQ(image->selectionButton()->image()->symbolName(), "checkmark.circle");
    EXPECT_EQ(image->selectionButton()->image()->symbolPointSize(), 15);
    EXPECT_EQ(image->selectionButton()->image()->symbolWeight(), graphics::FontWeight::bold);
    EXPECT_EQ(image->selectionButton()->contentTintColor(), graphics::Color::controlAccentColor());
    // An unknown symbol name clears the image, so the checkmark set before does not stay behind.
    image->setObjectValue(std::string("no.such.symbol"));
    EXPECT_FALSE(image->selectionButton()->image());
    // Display only: a click reaches nobody.
    EXPECT_FALSE(image->selectionButton()->sendAction(image->selectionButton()->action(),
                                                      image->selectionButton()->target()));
    // With an empty mask there is no event on which the button would send its action.
    EXPECT_EQ(image->selectionButton()->sendActionMask(), 0u);

    auto header =
        foundation::dynamicCast<FileHeaderTableCellView>(table->makeView("FileHeaderTableCellView", nullptr));
    ASSERT_TRUE(header);
    header->setObjectValue(std::string("Camera données"));
    // The capitals include the accented letter, é to É, which a conversion limited to ASCII would
    // leave small.
    EXPECT_EQ(header->headerTextField()->stringValue(), "CAMERA DONNÉES");
    EXPECT_TRUE(header->headerTextField()->font().isBold());
    header->setObjectValue(7);
    EXPECT_EQ(header->headerTextField()->stringValue(), "");
}

// A button cell takes its symbol from setSymbolImage, while a more cell has its ellipsis as soon
// as it wakes. The menu opens only when the table has one and the sender is a button, so the test
// adds these conditions one after the other.
TEST(FileItemTableCellView, buttonCellsChooseTheirSymbolAndMoreCellsNeedATableMenu) {
    auto button = make<FileButtonTableCellView>(Rect(0, 0, 40, 38));
    button->awakeFromNib();
    button->setObjectValue(std::string("folder"));
    EXPECT_FALSE(button->selectionButton()->image()) << "the object value does not choose the symbol";
    button->setSymbolImage("folder");
    EXPECT_EQ(button->selectionButton()->image()->symbolName(), "folder");
    EXPECT_EQ(button->selectionButton()->action(), foundation::Selector("performAction:"));
    // The button's target is the cell that holds it, so the click arrives at the cell first.
    EXPECT_EQ(button->selectionButton()->target(), button);
    button->setSymbolImage("no.such.symbol");
    EXPECT_FALSE(button->selectionButton()->image());

    auto more = make<FileMoreTableCellView>(Rect(0, 0, 40, 38));
    more->awakeFromNib();
    EXPECT_EQ(more->selectionButton()->image()->symbolName(), "ellipsis");
    EXPECT_EQ(more->selectionButton()->action(), foundation::Selector("showMenu:"));
    auto table = make<appkit::TableView>(Rect(0, 0, 300, 200));
    // The cell has to sit inside the table, because the menu it shows is the table's.
    table->addSubview(more);
    auto app = appkit::Application::shared();
    // An event is in place before the first attempt, so the missing menu is what keeps it from
    // opening.
    app->setCurrentEvent(appkit::Event{});
    more->showMenu(more->selectionButton());
    EXPECT_FALSE(app->contextMenu()) << "no table menu, nothing opens";

    auto menu = make<appkit::Menu>();
    // A menu with nothing in it opens nowhere.
    menu->addItem("Cancel", "cancelTask:");
    table->setMenu(menu);
    more->showMenu(nullptr);
    EXPECT_FALSE(app->contextMenu()) << "the sender must be a button";
    more->showMenu(more->selectionButton());
    EXPECT_EQ(app->contextMenu(), menu);
    // The application object is shared, so the open menu and the current event are both cleared
    // before other tests use it.
    menu->close();
    app->setCurrentEvent(std::nullopt);
}

TEST(FileItemTableCellView, validatesNothingItDoesNotKnow) {
    auto cell = make<FileButtonTableCellView>();
    auto item = make<appkit::MenuItem>();
    // This is the very action the cell's own button sends, yet the cell does not enable a menu
    // item for it.
    item->setAction("performAction:");
    EXPECT_FALSE(cell->validateMenuItem(item));
    EXPECT_FALSE(cell->validateUserInterfaceItem(item));
}

} // namespace file_item_table_cell_view_tests
