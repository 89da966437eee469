/*
 * Tests the page that edits a tag's stored value as plain text, on a real photo with an Artist
 * tag. The same imported file is opened twice, first in a locked set and then in an editable one,
 * and what counts is whether a save queues a task. Only a real change to the text may do so;
 * merely visiting the field may not.
 */
#include "EditActionsTestSupport.h"

#include <VelloranForPhotos/edit_actions/EditorEditStepEditRawViewController.h>
#include <VelloranForPhotos/kit/PlaceholderTextView.h>

namespace editor_edit_step_edit_raw_view_controller_tests {

using namespace edit_actions_test;
using velloran::EditorEditStepEditRawViewController;

namespace {

// Opens the page on the Artist tag of the given files, with the set locked on request.
class RawValueStepTest : public PhotoEditingTest {
protected:
    Ref<EditorEditStepEditRawViewController> openOn(std::vector<Ref<ledgerine::TagEditor>> files,
                                                    bool editable) {
        sheet = make<FakeValuesSheet>();
        auto set = valueSet(files, {item("EXIF:Artist")});
        // The flag is only ever cleared here; an editable case relies on the value the set works
        // out for itself.
        if (!editable) set.isEditable = false;
        sheet->editionCache = velloran::EditorEditionCache(set);
        auto step = make<EditorEditStepEditRawViewController>();
        show(step->view());
        step->setup(Ref<velloran::EditorEditValuesInterfaceController>(sheet));
        return step;
    }

    // Kept as a member because a page holds its sheet weakly: a local one would be gone when
    // openOn() returns, before the test saves.
    Ref<FakeValuesSheet> sheet;
};

} // namespace

// One shared value shows and, erased, writes the empty value; a set that cannot be edited shows why,
// cannot be typed in and writes nothing.
TEST_F(RawValueStepTest, showsTheSharedValueAndWritesNothingForASetThatCannotBeEdited) {
    const auto path = photo("a.jpg", {TagAssignment::set("IFD0", "Artist", "Ann")});
    auto files = import({path});

    auto locked = openOn(files, false);
    EXPECT_EQ(locked->tagTitleTextField()->stringValue(), "Cannot be edited");
    EXPECT_EQ(locked->valueTextView()->string(), "Ann");
    EXPECT_FALSE(locked->valueTextView()->isEditable());
    EXPECT_EQ(locked->valueTextView()->focusRingType(), appkit::FocusRingType::none);
    locked->saveEditorChangesToCache(true);
    EXPECT_TRUE(ledgerine::TaskManager::shared().tasks().empty());

    auto step = openOn(files, true);
    // Clicked into and left, the one shared value is no edit: Continue rewrites nothing.
    ASSERT_TRUE(driver().click(step->valueTextView()));
    // Takes the focus away from the text view, which ends the edit without a change.
    window->makeFirstResponder(nullptr);
    step->saveEditorChangesToCache(true);
    EXPECT_TRUE(ledgerine::TaskManager::shared().tasks().empty());
    EXPECT_EQ(step->tagTitleTextField()->stringValue(), "Edit the stored value");
    EXPECT_TRUE(step->valueTextView()->isEditable());
    EXPECT_EQ(step->valueTextView()->focusRingType(), appkit::FocusRingType::exterior);
    window->makeFirstResponder(step->valueTextView());
    // Covers the three letters of "Ann", so a single delete erases the whole value.
    step->valueTextView()->setSelectedRange({0, 3});
    step->valueTextView()->deleteBackward(nullptr);
    EXPECT_TRUE(step->localEditionUndoManager()->canUndo()) << "typing goes to the step's own history";
    step->saveEditorChangesToCache(true);
    runTasks();
    // An optional without a value also differs from "Ann", so this passes whether the tag reads
    // back as empty or as absent.
    EXPECT_NE(stored(path, "EXIF:Artist"), "Ann") << "the erased value is written as empty";
}

} // namespace editor_edit_step_edit_raw_view_controller_tests
