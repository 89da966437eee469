/*
 * Checks that a list of enum cases can fill a pop-up button or a segmented control and that the
 * choice maps back to a case. Items and cases are matched by position, so the same list has to be
 * used for filling, selecting and reading. Having no selection reads as none.
 */
#include <quillet/ui/CaseLists.h>

#include <testkit/UITest.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using foundation::make;

namespace {

enum class Constraint { ignore, edited, unedited };
const std::vector<Constraint> allConstraints{Constraint::ignore, Constraint::edited, Constraint::unedited};

std::string label(const Constraint& constraint) {
    switch (constraint) {
    case Constraint::ignore:
        return "Any";
    case Constraint::edited:
        return "Edited";
    case Constraint::unedited:
        return "Not edited";
    }
    // Reached only by a value that is none of the three cases, which then gets an empty label.
    return {};
}

class CaseListsTest : public testkit::UITest {};

} // namespace

TEST_F(CaseListsTest, aPopUpOffersEachCaseAndReadsTheChoiceBack) {
    auto button = make<appkit::PopUpButton>();
    quillet::setCaseList<Constraint>(*button, allConstraints, label);
    ASSERT_EQ(button->numberOfItems(), 3u);
    EXPECT_EQ(button->itemTitles()[2], "Not edited");
    quillet::selectCase(*button, allConstraints, Constraint::edited);
    EXPECT_EQ(quillet::selectedCase(*button, allConstraints), Constraint::edited);
    // The case isn't in the list given here, so the selection made above must be cleared;
    // otherwise edited would still be read back.
    quillet::selectCase(*button, {Constraint::ignore}, Constraint::unedited);
    EXPECT_EQ(quillet::selectedCase(*button, allConstraints), std::nullopt);
}

TEST_F(CaseListsTest, aSegmentedControlOffersEachCaseAndReadsTheChoiceBack) {
    auto control = make<appkit::SegmentedControl>();
    quillet::setCaseList<Constraint>(*control, allConstraints, label);
    ASSERT_EQ(control->segmentCount(), 3);
    EXPECT_EQ(control->labelForSegment(0), "Any");
    // Filling the control selects no segment by itself.
    EXPECT_EQ(quillet::selectedCase(*control, allConstraints), std::nullopt);
    // Segment 2 is the third entry of the list, unedited.
    ASSERT_TRUE(control->clickSegment(2));
    EXPECT_EQ(quillet::selectedCase(*control, allConstraints), Constraint::unedited);
    quillet::selectCase(*control, allConstraints, Constraint::ignore);
    EXPECT_EQ(control->selectedSegment(), 0);
}
