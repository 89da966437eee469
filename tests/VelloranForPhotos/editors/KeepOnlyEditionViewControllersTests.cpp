/*
 * Runs one typed test over two editors that leave a tag's value as it is. Each is opened through
 * its EditorClass, loaded with a stored value and then with a preset row, and must neither touch
 * its message text nor report an edited value. classOf links the controller type to the class that
 * opens it.
 */
#include "EditorTestSupport.h"

#include <VelloranForPhotos/editors/EditorClasses.h>
#include <VelloranForPhotos/editors/NotWritableEditionViewController.h>
#include <VelloranForPhotos/editors/UnknownEditionViewController.h>

#include <appkit/TextField.h>

namespace keep_only_edition_view_controllers_tests {

using namespace editors_test;

namespace {

// Has no general body, so a type listed in KeepOnlyEditors without its own specialization breaks
// the build.
template <class Editor> const velloran::EditorClass& classOf();
template <> const velloran::EditorClass& classOf<velloran::UnknownEditionViewController>() {
    return velloran::EditorClasses::UnknownEditionViewController();
}
template <> const velloran::EditorClass& classOf<velloran::NotWritableEditionViewController>() {
    return velloran::EditorClasses::NotWritableEditionViewController();
}

template <class Editor> class KeepOnlyEditorTest : public EditorTest {};
using KeepOnlyEditors =
    ::testing::Types<velloran::UnknownEditionViewController, velloran::NotWritableEditionViewController>;
TYPED_TEST_SUITE(KeepOnlyEditorTest, KeepOnlyEditors);

} // namespace

TYPED_TEST(KeepOnlyEditorTest, loadsChangeNothingAndThereIsNothingToStore) {
    auto editor = this->template open<TypeParam>(classOf<TypeParam>());
    auto message = this->template viewIn<appkit::TextField>("message");
    // A view changed by hand stays as it is: loads do not even reset.
    message->setStringValue("changed");
    const auto& item = catalogueItem("EXIF:TransferFunction");
    auto set = oneValue(item, "data");
    editor->setTagValueSet(&set);
    auto row = customValueRow(item, "x");
    editor->setPresetRowValue(&row);
    EXPECT_EQ(message->stringValue(), "changed");
    EXPECT_EQ(editor->getEditedStringValue(), std::nullopt);
    // Compares the whole vector, so an extra edition fails the test as surely as a missing
    // keepCurrentValue.
    EXPECT_EQ(classOf<TypeParam>().supportedFlatPresetEditions(),
              std::vector<velloran::FlatPresetEdition>{velloran::FlatPresetEdition::keepCurrentValue});
}

} // namespace keep_only_edition_view_controllers_tests
