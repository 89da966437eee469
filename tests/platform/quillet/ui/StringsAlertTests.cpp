/*
 * Checks an alert that shows a list of strings, one on each line, in a read-only text view placed
 * in its accessory view. The strings can be replaced after the first call, and the alert is then
 * run as a sheet to see its answer reach the caller.
 */
#include <quillet/ui/StringsAlert.h>

#include <testkit/UITest.h>

#include <appkit/TextView.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using foundation::make;

namespace {

class StringsAlertTest : public testkit::UITest {};

} // namespace

TEST_F(StringsAlertTest, listsItsStringsOneALineBelowTheTexts) {
    auto window = make<appkit::Window>(graphics::Rect{0, 0, 400, 300}, appkit::windowStyle::standard);
    window->setContentView(make<appkit::View>(graphics::Rect{0, 0, 400, 300}));
    window->makeKeyAndOrderFront();
    auto alert = make<quillet::StringsAlert>();
    alert->setAlertStyle(appkit::AlertStyle::critical);
    alert->setMessageText("No metadata");
    alert->addButton("OK");
    alert->setStrings({"~/Pictures/a.jpg", "~/Pictures/b.jpg"});
    EXPECT_EQ(alert->listView()->string(), "~/Pictures/a.jpg\n~/Pictures/b.jpg");
    EXPECT_FALSE(alert->listView()->isEditable());
    ASSERT_NE(alert->accessoryView(), nullptr);

    // Many strings scroll inside a bounded list.
    std::vector<std::string> many(40, "~/x");
    alert->setStrings(many);
    // The accessory view is the frame around the list, so being shorter than the forty-line list
    // means that the rest has to be scrolled to.
    EXPECT_LT(alert->accessoryView()->frame().height(), alert->listView()->frame().height());

    std::vector<appkit::ModalResponse> responses;
    // The answer is arranged before the sheet begins, and settle() then lets it arrive. Index 0 is
    // the "OK" button, hence alertFirstButtonReturn.
    driver().answerNextAlert(0);
    alert->beginSheetModal(window, [&](appkit::ModalResponse response) { responses.push_back(response); });
    ASSERT_TRUE(settle());
    EXPECT_EQ(responses, std::vector<appkit::ModalResponse>{appkit::alertFirstButtonReturn});
}
