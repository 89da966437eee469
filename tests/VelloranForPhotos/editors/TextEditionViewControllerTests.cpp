/*
 * Drives the text value editor through its public calls and its text view, checking what a load
 * displays and what getEditedStringValue() then hands back. The fixture opens the controller for
 * each test; a test loads a value set or a preset row, types or pastes at an explicit selection,
 * and reads the result. Three answers are told apart: nullopt for a loaded set that was not
 * changed, a string for an edit or a preset row, and empty text before a load or after an empty
 * set. Sets and rows are passed by address, so the tests keep them alive while the editor shows
 * them.
 */
#include "EditorTestSupport.h"

#include <VelloranForPhotos/editors/EditorClasses.h>
#include <VelloranForPhotos/editors/TextEditionViewController.h>
#include <VelloranForPhotos/kit/PlaceholderTextView.h>

#include <appkit/Alert.h>
#include <appkit/Pasteboard.h>

#include <foundation/UndoManager.h>

#include <list>
#include <optional>
#include <string>
#include <utility>

namespace text_edition_view_controller_tests {

using namespace editors_test;
using velloran::TextEditionViewController;

namespace {

class TextEditorTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        editor = open<TextEditionViewController>(velloran::EditorClasses::TextEditionViewController());
        text = editor->customValueTextView();
    }
    // Appends to the text as a user would: the text view takes the focus and the caret goes behind
    // the last character, so what was loaded stays. With "abc" loaded, typing "d" gives "abcd".
    void type(const std::string& typed) {
        window->makeFirstResponder(text);
        text->setSelectedRange({text->string().size(), 0});
        text->insertText(typed);
    }

    Ref<TextEditionViewController> editor;
    Ref<velloran::PlaceholderTextView> text;
};

} // namespace

TEST_F(TextEditorTest, aLoadShowsTheValueOrAPlaceholderAndLocksWhatCannotBeEdited) {
    const auto& caption = catalogueItem("EXIF:ImageDescription");
    const auto& numbers = catalogueItem("XMP-xmp:PageImageHeight"); // a list of numbers, in sequence
    struct Row {
        const char* name;
        ledgerine::ValueSet set;
        std::string shown;
        std::string placeholder;
        bool editable;
    };
    // Several differing values and no value look alike, an empty field with the usual prompt. Only
    // the read-only row changes the placeholder, and it still shows its value.
    const Row rows[] = {
        {"one value", oneValue(caption, "abc"), "abc", "Enter a value", true},
        {"a list, in the converter's form", oneValue(numbers, "1,2"), "1, 2", "Enter a value", true},
        {"several values", severalValues(caption, "a", "b"), "", "Enter a value", true},
        {"no value", noValue(caption), "", "Enter a value", true},
        {"not editable", oneValue(caption, "abc", false), "abc", "Cannot be edited", false},
    };
    // One editor takes the rows in turn, so a load must also clear what the last one left: the
    // third row expects empty text right after "1, 2" was shown.
    for (const auto& row : rows) {
        editor->setTagValueSet(&row.set);
        EXPECT_EQ(text->string(), row.shown) << row.name;
        EXPECT_EQ(text->placeholderString(), row.placeholder) << row.name;
        EXPECT_EQ(text->isEditable(), row.editable) << row.name;
        EXPECT_EQ(text->focusRingType(),
                  row.editable ? appkit::FocusRingType::exterior : appkit::FocusRingType::none)
            << row.name;
        // An untouched editor must answer nullopt, not its text: for several values that text is
        // empty, and returning it would look like an edit that clears them.
        EXPECT_EQ(editor->getEditedStringValue(), std::nullopt) << row.name << ": untouched";
    }
}

TEST_F(TextEditorTest, whatTheUserTypesIsTheValueInTheConvertersForm) {
    const auto& numbers = catalogueItem("XMP-xmp:PageImageHeight");
    auto set = severalValues(numbers, "1", "2");
    editor->setTagValueSet(&set);
    // The two values differ, so the field starts empty and "3,4" is the whole new value; it comes
    // back with the converter's separator.
    type("3,4");
    EXPECT_EQ(editor->getEditedStringValue(), "3, 4");
    EXPECT_TRUE(editor->isEdited());

    // Typed back to the value it showed, the text is no edit and writes nothing.
    auto one = oneValue(numbers, "5");
    editor->setTagValueSet(&one);
    window->makeFirstResponder(text);
    // With the whole text selected, the insert replaces it instead of adding to it, so 5 becomes 6
    // and later 5 again.
    text->setSelectedRange({0, text->string().size()});
    text->insertText("6");
    // This check in between shows that the false further down comes from comparing with the loaded
    // value, not from typing that went unnoticed.
    EXPECT_TRUE(editor->isEdited());
    text->setSelectedRange({0, text->string().size()});
    text->insertText("5");
    EXPECT_FALSE(editor->isEdited());
    EXPECT_EQ(editor->getEditedStringValue(), std::nullopt);
}

TEST_F(TextEditorTest, beforeAnyLoadAndAfterAnEmptySetTheEditorIsResetAndGivesEmptyText) {
    EXPECT_EQ(editor->getEditedStringValue(), "");
    ledgerine::ValueSet empty;
    editor->setTagValueSet(&empty);
    EXPECT_EQ(text->string(), "");
    EXPECT_TRUE(text->isEditable());
    EXPECT_EQ(editor->getEditedStringValue(), "");
}

TEST_F(TextEditorTest, aPresetRowShowsItsCustomValueAndGivesItBack) {
    const auto& caption = catalogueItem("EXIF:ImageDescription");
    auto row = customValueRow(caption, "x");
    editor->setPresetRowValue(&row);
    EXPECT_EQ(text->string(), "x");
    EXPECT_EQ(editor->getEditedStringValue(), "x") << "a preset row gives what the editor shows";

    // Another edition resets the editor and keeps the tag it had.
    auto copy = copyTagRow(catalogueItem("XMP-xmp:PageImageHeight"));
    // The copied tag is not the caption, so the address comparison below would catch the editor
    // taking over the tag of this row.
    editor->setPresetRowValue(&copy);
    EXPECT_EQ(text->string(), "");
    EXPECT_EQ(editor->tagItem(), &caption);
}

TEST_F(TextEditorTest, undoingTypingStaysInTheEditor) {
    auto set = oneValue(catalogueItem("EXIF:ImageDescription"), "abc");
    editor->setTagValueSet(&set);
    type("d");
    EXPECT_EQ(text->string(), "abcd");
    EXPECT_EQ(text->undoManager(), editor->localEditionUndoManager());
    EXPECT_TRUE(editor->localEditionUndoManager()->canUndo());
    text->undo();
    EXPECT_EQ(text->string(), "abc");
    // A window without an undo manager passes as well; if it has one, the typing must not have
    // been registered there.
    EXPECT_FALSE(window->undoManager() && window->undoManager()->canUndo());
}

TEST_F(TextEditorTest, aPasteTheTagCannotHoldIsRefusedInTheWordsOfTheEdit) {
    // What the tag cannot store, a character or a length, never enters the text: the person is told
    // why as Apply would tell them of the same value typed.
    const struct {
        const char* name;
        const char* tag;
        // Goes in behind the loaded "abc", and the limit applies to the text that results: 3 +
        // 2000 bytes make 2003 and are refused, while 3 + 1997 make exactly 2000 and fit.
        std::string pasted;
        std::string reason; // empty: the paste goes in
    } pastes[] = {
        {"an ESC in XMP", "XMP-dc:Description", "at \x1b[2J dusk",
         "XMP-dc:Description: the text holds a control character, which XMP cannot store"},
        {"longer than the IPTC field", "IPTC:Caption-Abstract", std::string(2000, 'x'),
         "IPTC:Caption-Abstract: the text is 2003 bytes long, and the tag holds at most 2000"},
        {"as long as the IPTC field", "IPTC:Caption-Abstract", std::string(1997, 'x'), ""},
        {"a tab in XMP", "XMP-dc:Description", "\tat dusk", ""},
    };
    // A list leaves its elements where they are as it grows. A vector could move the set whose
    // address the editor was given.
    std::list<ledgerine::ValueSet> sets; // as long as the editor shows them
    for (const auto& paste : pastes) {
        SCOPED_TRACE(paste.name);
        editor->setTagValueSet(&sets.emplace_back(oneValue(catalogueItem(paste.tag), "abc")));
        appkit::Pasteboard::general()->clearContents();
        appkit::Pasteboard::general()->setString(paste.pasted, appkit::PasteboardTypes::plainText);
        std::optional<std::pair<std::string, std::string>> told; // the alert's message and reason
        // The answer is queued before the paste because the alert has to be answered while it is
        // up. A paste that goes in queues none, and told then has to stay empty.
        if (!paste.reason.empty())
            driver().answerNext([&told](const appkit::ModalRequest& request) {
                auto alert = std::dynamic_pointer_cast<appkit::Alert>(request.source);
                ASSERT_TRUE(alert);
                told.emplace(alert->messageText(), alert->informativeText());
                alert->respond(appkit::alertFirstButtonReturn);
            });
        window->makeFirstResponder(text);
        // Puts the caret behind the three characters of "abc" with nothing selected, so an
        // accepted paste is appended and a refused one must leave "abc" as it was.
        text->setSelectedRange({3, 0});
        text->paste();
        driver().settle();
        if (paste.reason.empty()) {
            EXPECT_FALSE(told);
            EXPECT_EQ(text->string(), "abc" + paste.pasted);
            continue;
        }
        EXPECT_EQ(text->string(), "abc");
        ASSERT_TRUE(told);
        EXPECT_EQ(told->first, "The text cannot be pasted.");
        EXPECT_EQ(told->second, paste.reason);
    }
}

} // namespace text_edition_view_controller_tests
