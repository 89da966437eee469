/*
 * Builds a JSON picture of what is on screen (choosers, windows with their view trees, and menus)
 * and writes it to a file. make() walks each window's title bar and content view through
 * describe(), which calls itself for the subviews and hands tables, headers, collections,
 * scrollers and date pickers to the helpers for the parts that are not views. Rectangles inside a
 * window are converted to its base coordinates and then through one ScreenMapping per window.
 * Anything hidden or clipped away entirely is left out, so a missing key means there was nothing
 * to show.
 */
#include "ViewDump.h"

#include <appkit/Button.h>
#include <appkit/CollectionView.h>
#include <appkit/Control.h>
#include <appkit/DatePicker.h>
#include <appkit/ImageView.h>
#include <appkit/Scroller.h>
#include <appkit/SegmentedControl.h>
#include <appkit/TableCell.h>
#include <appkit/TableColumn.h>
#include <appkit/TableHeaderView.h>
#include <appkit/TableView.h>
#include <appkit/TextField.h>
#include <appkit/TextView.h>
#include <appkit/TokenField.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>

namespace screen {

namespace {

using nlohmann::json;

// Turns base rectangles of one window into screen rectangles.
struct ScreenMapping {
    graphics::Point origin;
    double height{0};

    // Flips the vertical axis: base coordinates grow upward from the window's bottom edge, the
    // result grows downward from the top of the screen. With origin (100, 50) and height 400, a
    // rectangle whose maxY is 380 starts at y = 50 + 400 - 380 = 70.
    json operator()(const graphics::Rect& base) const {
        return json::array(
            {origin.x + base.minX(), origin.y + height - base.maxY(), base.width(), base.height()});
    }
};

// The most specific name wins; the class name is the last resort, so the result need not be
// unique.
std::string nameOf(const Ref<appkit::View>& view) {
    if (!view->outletName().empty()) return view->outletName();
    if (!view->identifier().empty()) return view->identifier();
    return std::string(view->className());
}

// Asks the table only for the rows that meet the visible rectangle, so the cost follows what is on
// screen and not the table's length.
void addRows(json& node, appkit::TableView& table, const graphics::Rect& visible,
             const ScreenMapping& toScreen) {
    const auto range = table.rowsInRect(visible);
    json rows = json::array();
    for (std::size_t row = range.location; row < range.end(); ++row) {
        // The frame is the part of the row that shows, not the whole row: a row 20 high with 5
        // scrolled out of sight is written as 15 high.
        auto rect = table.rectOfRow(static_cast<int>(row)).intersection(visible);
        if (rect.isNull() || rect.isEmpty()) continue;
        json entry{{"row", row}, {"frame", toScreen(table.convertRectTo(rect, nullptr))}};
        if (table.isRowSelected(static_cast<int>(row))) entry["selected"] = true;
        // A cell-based table draws its cells without views: their texts stand in the row.
        if (table.isCellBased()) {
            // Only columns that yield a cell add a text, and they do so in column order.
            json texts = json::array();
            for (int column = 0; column < table.numberOfColumns(); ++column)
                if (auto cell = table.preparedCell(column, static_cast<int>(row)))
                    texts.push_back(cell->stringValue());
            entry["texts"] = std::move(texts);
        }
        rows.push_back(std::move(entry));
    }
    if (!rows.empty()) node["rows"] = std::move(rows);
}

// Header cells are drawn by one view and so have no subviews to describe; each is written from the
// column it belongs to.
void addHeaderCells(json& node, appkit::TableHeaderView& header, const graphics::Rect& visible,
                    const ScreenMapping& toScreen) {
    auto table = header.tableView();
    if (!table) return;
    json cells = json::array();
    for (int column = 0; column < table->numberOfColumns(); ++column) {
        auto rect = header.headerRectOfColumn(column).intersection(visible);
        // Columns scrolled out of sight are skipped, which is why each cell carries its column
        // number instead of relying on its place in the array.
        if (rect.isNull() || rect.isEmpty()) continue;
        const auto& tableColumn = table->tableColumns()[static_cast<std::size_t>(column)];
        json cell{{"column", column},
                  {"title", tableColumn->title()},
                  {"frame", toScreen(header.convertRectTo(rect, nullptr))}};
        if (!tableColumn->identifier().empty()) cell["identifier"] = tableColumn->identifier();
        cells.push_back(std::move(cell));
    }
    if (!cells.empty()) node["headerCells"] = std::move(cells);
}

// Items are written by section and item, with frames clipped to the visible rectangle as for table
// rows.
void addItems(json& node, appkit::CollectionView& collection, const graphics::Rect& visible,
              const ScreenMapping& toScreen) {
    json items = json::array();
    for (const auto& path : collection.indexPathsForVisibleItems()) {
        auto rect = collection.frameForItem(path).intersection(visible);
        if (rect.isNull() || rect.isEmpty()) continue;
        items.push_back({{"section", path.section},
                         {"item", path.item},
                         {"frame", toScreen(collection.convertRectTo(rect, nullptr))}});
    }
    if (!items.empty()) node["items"] = std::move(items);
}

const char* unitName(appkit::DatePicker::Unit unit) {
    using Unit = appkit::DatePicker::Unit;
    // There is no default case, so a compiler that checks switches can point out a unit added
    // later; a value outside the list still ends as "other".
    switch (unit) {
    case Unit::era:
        return "era";
    case Unit::year:
        return "year";
    case Unit::month:
        return "month";
    case Unit::day:
        return "day";
    case Unit::hour:
        return "hour";
    case Unit::minute:
        return "minute";
    case Unit::second:
        return "second";
    case Unit::dayPeriod:
        return "dayPeriod";
    case Unit::other:
        break;
    }
    return "other";
}

// What a text date picker shows, and where each of its elements is, as a person reads and clicks them.
void addDateElements(json& node, appkit::DatePicker& picker, const ScreenMapping& toScreen) {
    const auto shown = picker.elements();
    // A picker without elements gets neither the text nor the element list.
    if (shown.empty()) return;
    node["text"] = picker.shownText();
    // The selected element is optional, and an empty optional equals no index, so with nothing
    // selected each element is written as false.
    json elements = json::array();
    for (std::size_t index = 0; index < shown.size(); ++index)
        elements.push_back({{"unit", unitName(shown[index].unit)},
                            {"text", shown[index].text},
                            {"selected", picker.selectedElement() == index},
                            {"frame", toScreen(picker.convertRectTo(shown[index].rect, nullptr))}});
    node["dateElements"] = std::move(elements);
}

// How a scroller shows and where its knob is, which a person drags.
void addScroller(json& node, appkit::Scroller& scroller, const ScreenMapping& toScreen) {
    using Look = appkit::Scroller::Look;
    // Any look other than wide is written as thin.
    node["look"] = scroller.look() == Look::wide ? "wide" : "thin";
    node["value"] = scroller.doubleValue();
    // The knob is left out when its rectangle is empty, so a reader must not count on the key.
    if (const auto knob = scroller.rectForKnob(); !knob.isEmpty())
        node["knob"] = toScreen(scroller.convertRectTo(knob, nullptr));
}

// Returns a null JSON value for a view that does not show, and callers test for it before adding
// the node. The keys build up: a view that matches several of the class tests below gets the keys
// of each.
json describe(const Ref<appkit::View>& view, const ScreenMapping& toScreen) {
    const auto visible = view->visibleRect();
    // Leaving here also drops the whole subtree, since subviews are visited only at the end of
    // this function.
    if (view->isHidden() || visible.isNull() || visible.isEmpty()) return nullptr;
    json node;
    node["class"] = std::string(view->className());
    if (!view->outletName().empty()) node["outlet"] = view->outletName();
    if (!view->identifier().empty()) node["identifier"] = view->identifier();
    if (auto button = foundation::dynamicCast<appkit::Button>(view); button && !button->title().empty())
        node["title"] = button->title();
    if (auto field = foundation::dynamicCast<appkit::TextField>(view)) node["text"] = field->stringValue();
    if (auto text = foundation::dynamicCast<appkit::TextView>(view)) node["text"] = text->string();
    if (auto control = foundation::dynamicCast<appkit::Control>(view)) node["enabled"] = control->isEnabled();
    // The image size is the image's own, not the size it is drawn at, and is written only when an
    // image is set.
    if (auto imageView = foundation::dynamicCast<appkit::ImageView>(view); imageView && imageView->image()) {
        const auto size = imageView->image()->size();
        node["image"] = json::array({size.width, size.height});
    }
    node["frame"] = toScreen(view->convertRectTo(view->bounds(), nullptr));
    // The plain frame is the full bounds even where they are clipped; the visible part is added
    // only when it differs, so its absence means the view shows whole.
    if (visible != view->bounds()) node["visibleFrame"] = toScreen(view->convertRectTo(visible, nullptr));
    if (auto table = foundation::dynamicCast<appkit::TableView>(view))
        addRows(node, *table, visible, toScreen);
    if (auto header = foundation::dynamicCast<appkit::TableHeaderView>(view))
        addHeaderCells(node, *header, visible, toScreen);
    if (auto collection = foundation::dynamicCast<appkit::CollectionView>(view))
        addItems(node, *collection, visible, toScreen);
    // Segments are parts of a single view, so they are listed here and not among the subviews.
    if (auto segmented = foundation::dynamicCast<appkit::SegmentedControl>(view)) {
        json segments = json::array();
        for (long segment = 0; segment < segmented->segmentCount(); ++segment)
            segments.push_back(
                {{"label", segmented->labelForSegment(segment)},
                 {"selected", segmented->isSelectedForSegment(segment)},
                 {"frame", toScreen(view->convertRectTo(segmented->rectForSegment(segment), nullptr))}});
        node["segments"] = std::move(segments);
    }
    if (auto scroller = foundation::dynamicCast<appkit::Scroller>(view))
        addScroller(node, *scroller, toScreen);
    if (auto tokens = foundation::dynamicCast<appkit::TokenField>(view)) node["tokens"] = tokens->tokens();
    if (auto picker = foundation::dynamicCast<appkit::DatePicker>(view))
        addDateElements(node, *picker, toScreen);
    // Subviews keep the order of the view's own list, with those that do not show left out, so a
    // position in this array is not an index into that list.
    json subviews = json::array();
    for (const auto& subview : view->subviews())
        if (auto child = describe(subview, toScreen); !child.is_null()) subviews.push_back(std::move(child));
    if (!subviews.empty()) node["subviews"] = std::move(subviews);
    return node;
}

} // namespace

// Puts the dump together from what the caller passes in. The order in which entries join the
// windows array matters: choosers first, then the windows in the order given, because sheetParent
// is an index into that array.
nlohmann::json ViewDump::make(std::uint64_t serial, const std::vector<ShownWindow>& windows,
                              const std::vector<ShownMenu>& menus,
                              const std::vector<ShownChooser>& choosers) {
    json dump;
    dump["serial"] = serial;
    json shownWindows = json::array();
    // A chooser is modal over the windows: in front of them.
    for (const auto& chooser : choosers) {
        // A chooser has no view tree to walk; it gets an empty views array so that its entry has
        // that key as a window's does. Its frame is written as it stands, without a ScreenMapping.
        json entry{{"kind", "chooser"},
                   {"title", chooser.title},
                   {"key", chooser.key},
                   {"acceptEnabled", chooser.acceptEnabled},
                   {"frame", json::array({chooser.frame.minX(), chooser.frame.minY(), chooser.frame.width(),
                                          chooser.frame.height()})},
                   {"views", json::array()}};
        // The focused text and the count of refusals are written only when there is something to
        // tell.
        if (chooser.focusedText) entry["focusedText"] = *chooser.focusedText;
        if (chooser.refusals > 0) entry["refused"] = chooser.refusals;
        shownWindows.push_back(std::move(entry));
    }
    for (const auto& shown : windows) {
        const auto& window = shown.window;
        const auto size = window->displaySize();
        // The mapping belongs to this window alone, since both its origin and its height go into
        // the flip.
        const ScreenMapping toScreen{shown.origin, size.height};
        json entry;
        entry["kind"] = shown.kind;
        entry["title"] = window->title();
        if (!window->subtitle().empty()) entry["subtitle"] = window->subtitle();
        if (!window->identifier().empty()) entry["identifier"] = window->identifier();
        entry["key"] = window->isKeyWindow();
        entry["main"] = window->isMainWindow();
        if (auto parent = window->sheetParent()) {
            // The choosers' entries come first, so their number is added to the parent's index:
            // with 2 choosers and the parent at windows[1], the value is 3. A parent that is not
            // among the shown windows leaves the key out.
            for (std::size_t index = 0; index < windows.size(); ++index)
                if (windows[index].window == parent) entry["sheetParent"] = choosers.size() + index;
        }
        // The whole window in its own base coordinates, which the flip maps back to the window's
        // origin and size.
        entry["frame"] = toScreen({{0, 0}, size});
        // A first responder that is not a view, such as the window itself, gives no key.
        if (auto first = foundation::dynamicCast<appkit::View>(window->firstResponder())) {
            // The field editor stands in for the field it edits.
            auto named = first;
            if (auto editor = foundation::dynamicCast<appkit::TextView>(first);
                editor && editor->isFieldEditor())
                if (auto client = foundation::dynamicCast<appkit::View>(editor->fieldEditorClient()))
                    named = client;
            entry["firstResponder"] = nameOf(named);
        }
        // The title bar comes before the content; either is skipped if the window has none or it
        // does not show.
        json views = json::array();
        if (auto bar = window->titlebarView())
            if (auto node = describe(bar, toScreen); !node.is_null()) views.push_back(std::move(node));
        if (auto content = window->contentView())
            if (auto node = describe(content, toScreen); !node.is_null()) views.push_back(std::move(node));
        entry["views"] = std::move(views);
        shownWindows.push_back(std::move(entry));
    }
    dump["windows"] = std::move(shownWindows);
    json shownMenus = json::array();
    for (const auto& menu : menus) {
        json items = json::array();
        for (const auto& item : menu.items) {
            // Item and menu frames are copied as given, with no flip, like those of the choosers.
            auto frame =
                json::array({item.frame.minX(), item.frame.minY(), item.frame.width(), item.frame.height()});
            items.push_back({{"title", item.title},
                             {"enabled", item.enabled},
                             {"checked", item.checked},
                             {"separator", item.separator},
                             {"frame", std::move(frame)}});
        }
        shownMenus.push_back({{"frame", json::array({menu.frame.minX(), menu.frame.minY(), menu.frame.width(),
                                                     menu.frame.height()})},
                              {"items", std::move(items)}});
    }
    dump["menus"] = std::move(shownMenus);
    return dump;
}

// Writes beside the target and renames over it at the end, so that a reader polling the path finds
// the earlier dump or the complete new one, not half a file.
bool ViewDump::write(const std::string& path, const nlohmann::json& dump) {
    const std::string temporary = path + ".tmp";
    {
        // The inner block closes the stream before the rename.
        std::ofstream out(temporary, std::ios::trunc);
        if (!out) return false;
        out << dump.dump(1) << "\n";
        // Output is buffered, so an error such as a full disk may show only at the flush; testing
        // it here keeps an incomplete file from replacing the last good one.
        if (!out.flush()) return false;
    }
    // The temporary name is the path plus a suffix, which keeps both in one directory, and a
    // rename needs them on the same file system.
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

} // namespace screen
