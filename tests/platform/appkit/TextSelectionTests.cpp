#include <appkit/TextSelection.h>

#include <graphics/TextGeometry.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace text_selection_tests {

using appkit::TextLines;
using appkit::TextSelection;
using foundation::Range;
using Move = TextSelection::Move;

namespace {

// One line: nothing here lays the text out.
TextLines oneLine(const std::string& text) {
    return {text, [] { return true; }, []() -> const graphics::TextGeometry& { std::abort(); }};
}

} // namespace

TEST(TextSelection, keysMoveTheHeadAwayFromTheAnchorAndPlainMovesCollapseAtTheEdgeTheyGoTo) {
    const std::string text = "alpha beta gamma";
    const auto lines = oneLine(text);
    struct Case {
        const char* keys;
        Range before;
        bool extending;
        Move move;
        Range after;
        std::size_t anchor;
    };
    // Each case starts from code's selection, whose anchor is its start.
    const Case cases[] = {
        {"Shift-Alt-Right in a word", {8, 0}, true, Move::wordRight, {8, 2}, 8},
        {"Shift-Alt-Left from a caret", {8, 0}, true, Move::wordLeft, {6, 2}, 8},
        {"Left from a selection", {6, 4}, false, Move::left, {6, 0}, 6},
        {"Right from a selection", {6, 4}, false, Move::right, {10, 0}, 10},
        {"Shift-End of the text", {3, 0}, true, Move::documentEnd, {3, 13}, 3},
        {"Up on one line", {7, 2}, false, Move::up, {0, 0}, 0},
        {"Shift-Down on one line", {7, 2}, true, Move::down, {7, 9}, 7},
        {"Right at the end", {16, 0}, false, Move::right, {16, 0}, 16},
    };
    for (const auto& c : cases) {
        TextSelection selection;
        selection.setRange(c.before);
        selection.moveBy(c.move, c.extending, lines);
        EXPECT_EQ(selection.range(), c.after) << c.keys;
        EXPECT_EQ(selection.anchor(), c.anchor) << c.keys;
    }
}

TEST(TextSelection, aDragExtendsByTheUnitOfItsClickEitherWay) {
    const std::string text = "alpha beta gamma";
    const auto lines = oneLine(text);
    TextSelection selection;
    // A double click on "beta", dragged back into "alpha" and then on into "gamma".
    selection.press(7, 2, false, lines);
    EXPECT_EQ(selection.range(), (Range{6, 4}));
    selection.dragTo(1, lines);
    EXPECT_EQ(selection.range(), (Range{0, 10}));
    EXPECT_EQ(selection.head(), 0u);
    selection.dragTo(13, lines);
    EXPECT_EQ(selection.range(), (Range{6, 10}));
    EXPECT_EQ(selection.head(), 16u);
    // A triple click takes the whole of one line.
    selection.press(3, 3, false, lines);
    EXPECT_EQ(selection.range(), (Range{0, 16}));
    // Shift-click extends from the anchor, and a drag from it goes by characters.
    selection.setRange({3, 0});
    selection.press(12, 1, true, lines);
    EXPECT_EQ(selection.range(), (Range{3, 9}));
    selection.dragTo(14, lines);
    EXPECT_EQ(selection.range(), (Range{3, 11}));
    // A Shift-click past the end of the text extends to its end.
    selection.press(40, 1, true, lines);
    EXPECT_EQ(selection.range(), (Range{3, 13}));
}

} // namespace text_selection_tests
