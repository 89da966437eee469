/*
 * Checks sheets, alerts and file panels, from being begun on a host window to their answer. A host
 * shows one sheet at a time and refuses input while it does; further sheets wait, and ending the
 * current one brings up the next. The answer passes as a response code to the completion handler,
 * or out of runModal. Where no person can click, an installed answerer takes that part: for a
 * sheet it is called from the main run loop, so tests drain the loop before they look for its
 * reply.
 */
#include "AppKitFixture.h"

#include <appkit/Alert.h>
#include <appkit/Button.h>
#include <appkit/SavePanel.h>
#include <appkit/ScrollView.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>

#include <foundation/ActionTable.h>
#include <foundation/Fatal.h>

#include <optional>
#include <string>
#include <vector>

namespace sheet_tests {

using namespace appkit;
using foundation::make;

namespace {

// Gives the tests a host that is already on screen and has asked to be the key window, so that a
// change of key window caused by a sheet can be seen.
Ref<Window> makeWindow() {
    auto window = make<Window>(graphics::Rect(0, 0, 400, 300), windowStyle::standard);
    window->makeKeyAndOrderFront();
    return window;
}

// Writes down every event that reaches it.
class EventRecordingView : public View {
    VL_OBJECT(EventRecordingView, View)
public:
    // Kept in order of arrival, so a test can compare the whole sequence and notice an extra,
    // missing or misplaced event.
    std::vector<std::string> events;
    // Needed for keys: the window hands them to its first responder, and the test makes this view
    // just that.
    bool acceptsFirstResponder() const override { return true; }
    void mouseDown(const Event&) override { events.emplace_back("down"); }
    void mouseUp(const Event&) override { events.emplace_back("up"); }
    void rightMouseDown(const Event&) override { events.emplace_back("right"); }
    void scrollWheel(const Event&) override { events.emplace_back("wheel"); }
    void keyDown(const Event&) override { events.emplace_back("key"); }

protected:
    using View::View;
};

} // namespace

using Sheets = AppKitTest;

// Regression: the window under a sheet still took clicks and keys, so its content could change what
// the sheet was editing. Keys typed at the window before the desktop moved the focus to its sheet are the
// sheet's.
TEST_F(Sheets, aWindowThatShowsASheetTakesNoClicksWheelOrKeysAndItsKeysGoToTheSheet) {
    auto host = makeWindow();
    auto content = make<EventRecordingView>(graphics::Rect(0, 0, 400, 300));
    host->setContentView(content);
    // Everything is sent to the host, even while the sheet is up. The point (50, 50) lies inside
    // both contents, so a click wrongly passed on to the sheet would be recorded there and not
    // miss it.
    auto sendAll = [&] {
        for (auto type : {EventType::leftMouseDown, EventType::leftMouseUp, EventType::rightMouseDown,
                          EventType::scrollWheel})
            host->sendEvent(Event::mouse(type, {50, 50}));
        host->sendEvent(Event::key(keycode::returnKey, "\r"));
    };
    auto sheet = make<Window>(graphics::Rect(0, 0, 200, 100), windowStyle::titled);
    auto sheetContent = make<EventRecordingView>(graphics::Rect(0, 0, 200, 100));
    sheet->setContentView(sheetContent);
    host->beginSheet(sheet);
    // Gives the sheet a first responder that records, so that the key typed at the host leaves a
    // trace when it is passed on.
    sheet->makeFirstResponder(sheetContent);
    sendAll();
    EXPECT_TRUE(content->events.empty());
    // The key alone is passed on; the clicks and the wheel are dropped, not sent to the sheet.
    EXPECT_EQ(sheetContent->events, (std::vector<std::string>{"key"}));

    // Sending the same events once more shows that it was the sheet that held them back, and that
    // ending it is enough to let them through.
    host->endSheet(sheet);
    sendAll();
    EXPECT_EQ(content->events, (std::vector<std::string>{"down", "up", "right", "wheel", "key"}));
}

TEST_F(Sheets, endingASheetCallsItsCompletionOnceWithTheReturnCode) {
    auto host = makeWindow();
    auto sheet = make<Window>(graphics::Rect(0, 0, 200, 100), windowStyle::titled);
    // A list and not a single value, so that a completion run twice would show as two entries.
    std::vector<ModalResponse> responses;
    host->beginSheet(sheet, [&](ModalResponse response) { responses.push_back(response); });
    EXPECT_EQ(host->attachedSheet(), sheet);
    EXPECT_EQ(sheet->sheetParent(), host);
    EXPECT_TRUE(sheet->isVisible());
    // The sheet takes the keyboard as key window while its host stays the main window.
    EXPECT_TRUE(sheet->isKeyWindow());
    EXPECT_TRUE(host->isMainWindow());

    auto stranger = makeWindow();
    stranger->endSheet(sheet, modalResponseOK); // not its sheet: nothing happens
    EXPECT_TRUE(responses.empty());

    host->endSheet(sheet, modalResponseOK);
    // By now the sheet is detached, so the second ending changes nothing and its different code
    // must not reach the list.
    host->endSheet(sheet, modalResponseCancel); // already ended
    EXPECT_EQ(responses, std::vector<ModalResponse>{modalResponseOK});
    EXPECT_EQ(host->attachedSheet(), nullptr);
    EXPECT_EQ(sheet->sheetParent(), nullptr);
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(Sheets, aSheetOnASheetEndsInnermostFirstAndASecondSheetWaitsItsTurn) {
    auto host = makeWindow();
    auto outer = make<Window>(graphics::Rect(0, 0, 200, 100), windowStyle::titled);
    auto inner = make<Window>(graphics::Rect(0, 0, 100, 50), windowStyle::titled);
    auto queued = make<Window>(graphics::Rect(0, 0, 100, 50), windowStyle::titled);
    std::vector<std::string> order;
    // Each completion logs its own name with its code, so the one list checks both the order of
    // ending and that no code goes to the wrong sheet. OK shows as 1 and cancel as 0.
    host->beginSheet(outer, [&](ModalResponse r) { order.push_back("outer " + std::to_string(r)); });
    outer->beginSheet(inner, [&](ModalResponse r) { order.push_back("inner " + std::to_string(r)); });
    host->beginSheet(queued, [&](ModalResponse r) { order.push_back("queued " + std::to_string(r)); });
    EXPECT_EQ(outer->attachedSheet(), inner);
    EXPECT_EQ(host->attachedSheet(), outer);
    // The host already shows the outer sheet, so this one is held back unseen. It does not stack
    // on top, as a sheet begun on the outer sheet itself does.
    EXPECT_FALSE(queued->isVisible());

    outer->endSheet(inner, modalResponseOK);
    // Ending the innermost sheet hands the keyboard back to the sheet below it, not to the host.
    EXPECT_TRUE(outer->isKeyWindow());
    host->endSheet(outer, modalResponseCancel);
    // The waiting sheet is attached as part of ending the one before it; the run loop need not
    // turn first.
    EXPECT_EQ(host->attachedSheet(), queued);
    // A code outside the named responses is passed through as it is, and is logged as "queued 7".
    host->endSheet(queued, 7);
    EXPECT_EQ(order, (std::vector<std::string>{"inner 1", "outer 0", "queued 7"}));
}

TEST_F(Sheets, anAlertSheetAnswersWithItsButtonsFromOneThousand) {
    auto host = makeWindow();
    auto alert = make<Alert>();
    alert->setMessageText("Remove the tag set?");
    alert->addButton("Remove");
    alert->addButton("Cancel");
    std::optional<ModalResponse> response;
    alert->beginSheetModal(host, [&](ModalResponse r) { response = r; });
    // The host knows only a window; forWindow leads from that window back to the alert that owns
    // it.
    ASSERT_EQ(Alert::forWindow(host->attachedSheet()), alert);
    ASSERT_EQ(alert->buttons().size(), 2u);
    // A button's tag is the response it gives, counted by the order of adding: "Cancel" was added
    // second, so its click ends the alert with the second button's code.
    EXPECT_EQ(alert->buttons()[1]->tag(), alertSecondButtonReturn);
    alert->buttons()[1]->performClick();
    EXPECT_EQ(response, alertSecondButtonReturn);
    EXPECT_FALSE(alert->isShown());
}

TEST_F(Sheets, anAlertShowsItsWholeTextsAndButtonTitles) {
    // Regression: the informative text had room for two lines and the buttons for a guess at their
    // titles, so a long error lost its end and "OK" showed as an ellipsis.
    struct Case {
        const char* name;
        std::string informative;
        std::vector<std::string> buttons;
    } cases[] = {
        {"a short text and OK", "The file is gone.", {}},
        {"an error over several lines",
         "/home/person/Pictures/holidays/2024/c.gif: EXIF:Artist not written: this file cannot hold EXIF\n"
         "/home/person/Pictures/holidays/2024/d.gif: EXIF:Artist not written: this file cannot hold EXIF",
         {"OK"}},
        {"long button titles", "", {"Discard Changes", "Cancel"}},
    };
    for (const auto& each : cases) {
        auto alert = make<Alert>();
        alert->setMessageText("\"Editing tags\" ended with an error.");
        alert->setInformativeText(each.informative);
        for (const auto& title : each.buttons)
            alert->addButton(title);
        // Sizes can be checked without showing anything: layout() places the parts, and no host or
        // session is needed.
        alert->layout();
        auto content = alert->window()->contentView();
        const auto panel = content->bounds();
        for (const auto& view : content->subviews()) {
            // A part must lie wholly inside the panel, since whatever sticks out would not be
            // seen.
            EXPECT_TRUE(panel.contains(view->frame())) << each.name << ": a part lies outside the alert";
            if (auto button = foundation::dynamicCast<Button>(view)) {
                const double title = button->attributedTitle().size().width;
                // A push button draws its title six points in from each side.
                EXPECT_GE(button->frame().width() - 12, title)
                    << each.name << ": " << button->title() << " is cut";
            } else if (auto label = foundation::dynamicCast<TextField>(view)) {
                // Measures the text wrapped at the label's width less 4 points, in a box so tall
                // that height cannot limit it. The label's height less 2 must hold the result,
                // with half a point allowed for rounding.
                const auto text = label->attributedStringValue();
                const auto needed = text.boundingRect({label->frame().width() - 4, 1e6},
                                                      graphics::DrawingOptions::usesLineFragmentOrigin);
                EXPECT_GE(label->frame().height() - 2, needed.height() - 0.5)
                    << each.name << ": " << label->stringValue() << " is cut";
            }
        }
    }
}

TEST_F(Sheets, anOpenPanelRefusesChoicesItDoesNotAllow) {
    auto host = makeWindow();
    auto panel = OpenPanel::openPanel();
    // Extensions are given without a dot and compared without regard to case: a.VLTAGSET is
    // accepted below.
    panel->setAllowedFileTypes({"vltagset", "vltagsset"});
    std::optional<ModalResponse> response;
    panel->beginSheetModal(host, [&](ModalResponse r) { response = r; });
    EXPECT_EQ(host->attachedSheet(), panel);

    auto dir = foundation::URL::fileURL("/tmp/sets/", true);
    auto wrongType = foundation::URL::fileURL("/tmp/sets/a.txt", false);
    auto good = foundation::URL::fileURL("/tmp/sets/a.VLTAGSET", false);
    auto other = foundation::URL::fileURL("/tmp/sets/b.vltagsset", false);
    // Each refused answer returns false and leaves the panel open with no response, so the same
    // panel can be answered again. Refused are a directory, a file of another type, and two files
    // at once although each has an allowed type.
    EXPECT_FALSE(panel->answer(modalResponseOK, {dir}));
    EXPECT_FALSE(panel->answer(modalResponseOK, {wrongType}));
    EXPECT_FALSE(panel->answer(modalResponseOK, {good, other}));
    EXPECT_FALSE(response.has_value());
    EXPECT_TRUE(panel->answer(modalResponseOK, {good}));
    EXPECT_EQ(response, modalResponseOK);
    EXPECT_EQ(panel->url(), good);
}

TEST_F(Sheets, aSavePanelGivesTheChosenNameTheAllowedExtension) {
    auto host = makeWindow();
    auto panel = SavePanel::savePanel();
    panel->setAllowedFileTypes({"vlpresets"});
    panel->setNameFieldStringValue("Presets");
    std::optional<foundation::URL> chosen;
    // Reads the URL inside the completion, where a program would use it, so the panel must have
    // settled its result before it calls back.
    panel->beginSheetModal(host, [&](ModalResponse r) {
        if (r == modalResponseOK) chosen = panel->url();
    });
    // The folder is set after the panel has begun and still counts, as the URL is put together
    // from the folder, the name and the allowed extension: /tmp/out/ with Presets and vlpresets
    // gives /tmp/out/Presets.vlpresets.
    panel->setDirectoryURL(foundation::URL::fileURL("/tmp/out/", true));
    EXPECT_TRUE(panel->answer(modalResponseOK));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->path(), "/tmp/out/Presets.vlpresets");
}

TEST_F(Sheets, runModalIsAnsweredByTheInstalledAnswererInANestedLoop) {
    int asked = 0;
    // Called while runModal below is still waiting, so it has to end the session before it
    // returns. The assertion inside leaves just this function when it fails, not the whole test.
    Application::shared()->setModalAnswerer([&](const ModalRequest& request) {
        ++asked;
        auto alert = std::dynamic_pointer_cast<Alert>(request.source);
        ASSERT_TRUE(alert);
        EXPECT_EQ(request.kind, ModalRequest::Kind::applicationModal);
        alert->buttons()[0]->performClick();
    });
    auto alert = make<Alert>();
    alert->setMessageText("The tag set cannot be loaded");
    alert->addButton("Quit");
    alert->addButton("Reset");
    // Returns the code of the button the answerer clicked. The captured counter shows that it was
    // asked once for the one session.
    EXPECT_EQ(alert->runModal(), alertFirstButtonReturn);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(alert->window()->isVisible());
}

TEST_F(Sheets, nothingIsShownWithoutAHostWindowAndNoCompletionRuns) {
    int completions = 0;
    auto sheet = make<Window>(graphics::Rect(0, 0, 200, 100), windowStyle::titled);
    auto host = makeWindow();
    // With no sheet to show, the request is dropped whole: nothing is attached, and the completion
    // is not even called with a cancel. A caller must not wait for it.
    host->beginSheet(nullptr, [&](ModalResponse) { ++completions; });
    EXPECT_EQ(host->attachedSheet(), nullptr);
    auto alert = make<Alert>();
    alert->beginSheetModal(nullptr, [&](ModalResponse) { ++completions; });
    auto panel = OpenPanel::openPanel();
    panel->beginSheetModal(nullptr, [&](ModalResponse) { ++completions; });
    EXPECT_FALSE(panel->isRunning());
    EXPECT_FALSE(alert->isShown());
    // Lets queued work run first, so that a completion put off until later would be counted too.
    foundation::RunLoop::main().drain();
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(Sheets, anInstalledAnswererRepliesToAlertSheetsOnTheMainQueue) {
    // Replies to alerts begun as sheets and lets other requests pass. It calls respond() with a
    // code and clicks no button, so it does not depend on which buttons the alert has.
    Application::shared()->setModalAnswerer([](const ModalRequest& request) {
        if (auto alert = std::dynamic_pointer_cast<Alert>(request.source);
            alert && request.kind == ModalRequest::Kind::sheet)
            alert->respond(alertFirstButtonReturn);
    });
    auto host = makeWindow();
    auto alert = make<Alert>();
    std::optional<ModalResponse> response;
    alert->beginSheetModal(host, [&](ModalResponse r) { response = r; });
    EXPECT_FALSE(response.has_value()); // not inside the call
    foundation::RunLoop::main().drain();
    EXPECT_EQ(response, alertFirstButtonReturn);
    // No button was added, so the alert supplies a single "OK" itself, and the first button's code
    // is a valid answer to it.
    ASSERT_EQ(alert->buttons().size(), 1u);
    EXPECT_EQ(alert->buttons()[0]->title(), "OK");
}

TEST_F(Sheets, anAlertBegunOnAWindowThatShowsASheetWaitsBehindItAndIsAnsweredOnlyOnceItShows) {
    // A task's alert comes while the person works in a sheet: the sheet stays as it is, and the alert
    // shows, and can be answered, once the sheet has ended.
    std::vector<Ref<Window>> offered;
    Application::shared()->setModalAnswerer([&](const ModalRequest& request) {
        // Noted before answering, so the list shows each window the answerer was offered, whether
        // or not it could reply.
        offered.push_back(request.window);
        if (auto alert = std::dynamic_pointer_cast<Alert>(request.source))
            alert->respond(alertFirstButtonReturn);
    });
    auto host = makeWindow();
    auto sheet = make<Window>(graphics::Rect(0, 0, 200, 100), windowStyle::titled);
    std::optional<ModalResponse> sheetEnded;
    host->beginSheet(sheet, [&](ModalResponse r) { sheetEnded = r; });
    auto alert = make<Alert>();
    alert->setMessageText("\"Editing tags\" ended with an error.");
    std::optional<ModalResponse> answered;
    alert->beginSheetModal(host, [&](ModalResponse r) { answered = r; });
    // Gives an answer queued too early its chance to run; without this the checks below would pass
    // merely because nothing had happened yet.
    foundation::RunLoop::main().drain();
    EXPECT_EQ(host->attachedSheet(), sheet) << "the alert replaced the sheet";
    EXPECT_FALSE(sheetEnded.has_value()) << "the alert ended the sheet";
    EXPECT_FALSE(alert->window()->isVisible());
    EXPECT_TRUE(offered.empty()) << "an alert nobody sees was answered";
    EXPECT_FALSE(answered.has_value());

    host->endSheet(sheet, modalResponseOK);
    EXPECT_EQ(sheetEnded, modalResponseOK);
    // The alert takes the free place during endSheet, but its answer is still to come: the
    // answerer is called in the next drain, and ends the alert.
    EXPECT_EQ(host->attachedSheet(), alert->window());
    foundation::RunLoop::main().drain();
    EXPECT_EQ(offered, std::vector<Ref<Window>>{alert->window()});
    EXPECT_EQ(answered, alertFirstButtonReturn);
    EXPECT_FALSE(host->attachedSheet());
}

TEST_F(Sheets, anInformativeTextTallerThanASmallScreenScrollsWithTheButtonsInSight) {
    // Regression: an edit of 500 files that all failed listed every error in an alert 22,798 points
    // tall, its OK far below the screen. Every line is kept; past a bounded height they scroll.
    struct Case {
        const char* name;
        int lines;
        bool scrolls;
    } cases[] = {{"a few lines", 3, false}, {"a thousand lines", 1000, true}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        std::string text;
        // Lines are joined with a break between them and none at the end, so the text has exactly
        // the wanted number of lines and can be compared whole further down.
        for (int line = 0; line < each.lines; ++line)
            text += (line ? "\n" : "") + std::string("/photos/") + std::to_string(line) +
                    ".gif: EXIF:Artist not written: this file cannot hold EXIF";
        auto alert = make<Alert>();
        alert->setMessageText("\"Editing tags\" ended with " + std::to_string(each.lines) + " errors.");
        alert->setInformativeText(text);
        alert->layout();
        auto content = alert->window()->contentView();
        // With its title bar it fits a screen of 600 points, a laptop's at twice its density.
        EXPECT_LE(alert->window()->frame().height(), 480);
        auto ok = alert->buttons().front();
        EXPECT_TRUE(content->bounds().contains(ok->frame()));
        Ref<ScrollView> scroll;
        Ref<TextField> shown;
        // The text sits in one of two places: a label directly in the content when it is short, or
        // the document of a scroll view when it is long. Only the first kind is found as "shown"
        // here.
        for (const auto& view : content->subviews()) {
            if (auto found = foundation::dynamicCast<ScrollView>(view)) scroll = found;
            if (auto label = foundation::dynamicCast<TextField>(view); label && label->stringValue() == text)
                shown = label;
        }
        EXPECT_EQ(scroll != nullptr, each.scrolls);
        if (!scroll) {
            EXPECT_TRUE(shown) << "the text is not shown whole";
            continue;
        }
        EXPECT_TRUE(scroll->hasVerticalScroller());
        EXPECT_TRUE(content->bounds().contains(scroll->frame()));
        // Coordinates rise from the bottom: the message needs room above the scroll view's top
        // edge, and the buttons lie below its bottom edge.
        EXPECT_LT(scroll->frame().maxY(), content->bounds().maxY()) << "the text hides the message";
        EXPECT_GT(scroll->frame().minY(), ok->frame().maxY()) << "the text lies over the buttons";
        auto document = foundation::dynamicCast<TextField>(scroll->documentView());
        ASSERT_TRUE(document);
        EXPECT_EQ(document->stringValue(), text) << "lines were dropped";
        // The same measure as for a short alert, taken on the scrolled label: it must be as tall
        // as its wrapped text, or scrolling to the end would still hide lines.
        const auto needed = document->attributedStringValue().boundingRect(
            {document->frame().width() - 4, 1e6}, graphics::DrawingOptions::usesLineFragmentOrigin);
        EXPECT_GE(document->frame().height() - 2, needed.height() - 0.5)
            << "the last lines cannot be reached";
        // It opens at the first line.
        EXPECT_NEAR(scroll->documentVisibleRect().minY(),
                    document->isFlipped() ? 0 : document->frame().height() - scroll->contentSize().height, 1);
    }
}

using SheetsDeathTest = AppKitTest;

TEST_F(SheetsDeathTest, runModalWithNobodyToAnswerStopsTheProgramInsteadOfHanging) {
    // In this style the child process runs the test program again up to the deadly statement and
    // does not carry on from a bare fork, which is the sounder way when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto alert = make<Alert>();
    alert->setMessageText("Nobody answers");
    // The statement runs in a child process, so the stop ends the child and this test goes on. The
    // text is a pattern looked for in what the child writes to its error output.
    EXPECT_DEATH(alert->runModal(), "application-modal session began with nobody to answer it");

    // An answerer that returns without ending the session is the second way to be left waiting,
    // and stops the program with a different message.
    Application::shared()->setModalAnswerer([](const ModalRequest&) {});
    auto silent = make<Alert>();
    EXPECT_DEATH(silent->runModal(), "ended with no answer");
}

TEST_F(Sheets, aWindowShowingASheetRefusesClicksAndKeysToItsContent) {
    // The sheet is modal for its window: the content behind it takes nothing until the sheet ends.
    auto host = makeWindow();
    // A checkbox makes a click visible as a change of state. Its frame contains the point (20, 20)
    // used for the clicks below.
    auto button = Button::checkbox("Behind", nullptr, {});
    button->setFrame({10, 10, 100, 20});
    auto field = TextField::textFieldWithString("");
    field->setFrame({10, 50, 100, 22});
    host->contentView()->addSubview(button);
    host->contentView()->addSubview(field);
    auto sheet = make<Window>(graphics::Rect(0, 0, 200, 100), windowStyle::titled);
    host->beginSheet(sheet);
    EXPECT_TRUE(host->refusesEvents());
    host->sendEvent(Event::mouse(EventType::leftMouseDown, {20, 20}, 0, 1));
    host->sendEvent(Event::mouse(EventType::leftMouseUp, {20, 20}, 0, 1));
    EXPECT_EQ(button->state(), ControlStateValue::off);
    // Puts the focus in the field directly, so that the key is lost because the window refuses it
    // and not for want of a first responder.
    host->makeFirstResponder(field);
    host->sendEvent(Event::key(0, "x"));
    EXPECT_EQ(field->stringValue(), "");

    host->endSheet(sheet, modalResponseOK);
    EXPECT_FALSE(host->refusesEvents());
    // The very same click now turns the box on, which shows that it was well aimed while the sheet
    // was up.
    host->sendEvent(Event::mouse(EventType::leftMouseDown, {20, 20}, 0, 1));
    host->sendEvent(Event::mouse(EventType::leftMouseUp, {20, 20}, 0, 1));
    EXPECT_EQ(button->state(), ControlStateValue::on);
}

namespace {

// A window delegate that says no until told otherwise, and counts what it was asked.
class Refusing : public foundation::Object, public WindowDelegate {
    VL_OBJECT(Refusing, foundation::Object)
public:
    bool allows{false};
    // Lets a test tell a delegate that was asked and refused from one that was not asked at all.
    int asked{0};
    bool windowShouldClose(Window&) override {
        ++asked;
        return allows;
    }

protected:
    Refusing() = default;
};

// Ends a sheet with its own response, as a sheet's cancelSheet: does.
class SheetEnder : public foundation::Object {
    VL_OBJECT(SheetEnder, foundation::Object)
public:
    // Weak, so this object does not keep the sheet alive; when the sheet is gone, end() finds
    // nothing to lock and does nothing.
    Weak<Window> sheet;
    void end(const Ref<foundation::Object>&) {
        // Has to run while the sheet is attached, since sheetParent() is null after it ends. The
        // code 42 differs from both OK and cancel, so a test can tell that the ending came through
        // here.
        if (auto shown = sheet.lock()) shown->sheetParent()->endSheet(shown, 42);
    }

protected:
    SheetEnder() = default;
    static void registerActions(foundation::ActionTable& table) { table.add("end:", &SheetEnder::end); }
};

} // namespace

TEST_F(Sheets, aSheetClosedByTheDesktopEndsAsEscapeWouldAndItsParentTakesInputAgain) {
    // Regression: the desktop's close button took the sheet off the screen and left its parent dead.
    // Closed so, the sheet presses the button Escape presses; with none, it ends as cancelled, unless
    // its delegate keeps it.
    struct Case {
        const char* name;
        bool withEscapeButton;
        bool delegateRefuses;
        // No value means that the sheet stays. The checks in the loop follow from it: the host
        // refuses input and the sheet is visible exactly when there is no response.
        std::optional<ModalResponse> response;
    } cases[] = {
        {"with a Cancel button on Escape", true, false, 42},
        {"with no such button", false, false, modalResponseCancel},
        {"whose delegate keeps it", false, true, std::nullopt},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = makeWindow();
        auto sheet =
            make<Window>(graphics::Rect(0, 0, 200, 100), windowStyle::titled | windowStyle::closable);
        auto ender = make<SheetEnder>();
        ender->sheet = sheet;
        if (c.withEscapeButton) {
            auto cancel = Button::withTitle("Cancel", ender, "end:");
            // The key equivalent marks this as the Escape button; closing the sheet finds it and
            // presses it, and its action ends the sheet with 42.
            cancel->setKeyEquivalent("\x1b");
            cancel->setFrame({10, 10, 80, 28});
            sheet->contentView()->addSubview(cancel);
        }
        auto refusing = make<Refusing>();
        if (c.delegateRefuses) sheet->setDelegate(refusing);
        std::optional<ModalResponse> response;
        host->beginSheet(sheet, [&](ModalResponse r) { response = r; });
        // Close is asked of the sheet, not of its host. The host must take input again in the two
        // rows that end the sheet, and go on refusing it in the row where the delegate says no.
        sheet->performClose();
        EXPECT_EQ(response, c.response);
        EXPECT_EQ(host->refusesEvents(), !c.response.has_value());
        EXPECT_EQ(sheet->isVisible(), !c.response.has_value());
    }
}

TEST_F(Sheets, closingAWindowThatShowsASheetClosesTheSheetFirstThenFollowsItsOwnPath) {
    // The window's delegate is asked only once its sheets have gone; a sheet that stays keeps it.
    auto host = makeWindow();
    auto delegate = make<Refusing>();
    // The host's own delegate would agree at once, so if the window stays open it is the sheet
    // inside that holds it.
    delegate->allows = true;
    host->setDelegate(delegate);
    auto outer = make<Window>(graphics::Rect(0, 0, 200, 100), windowStyle::titled);
    auto inner = make<Window>(graphics::Rect(0, 0, 100, 50), windowStyle::titled);
    auto keeper = make<Refusing>();
    inner->setDelegate(keeper);
    std::vector<std::string> order;
    host->beginSheet(outer, [&](ModalResponse r) { order.push_back("outer " + std::to_string(r)); });
    outer->beginSheet(inner, [&](ModalResponse r) { order.push_back("inner " + std::to_string(r)); });

    // The request goes down to the innermost sheet first. Its delegate refuses, so the outer sheet
    // and the host stay as they are, and the host's delegate is not consulted.
    host->performClose();
    EXPECT_EQ(keeper->asked, 1);
    EXPECT_EQ(delegate->asked, 0) << "the window was asked while its sheet stayed";
    EXPECT_TRUE(host->isVisible());

    keeper->allows = true;
    // One close now takes down the whole stack: the inner sheet ends with 0, then the outer with
    // 0, and then the host's delegate is asked, once, and the window closes.
    host->performClose();
    EXPECT_EQ(order, (std::vector<std::string>{"inner 0", "outer 0"}));
    EXPECT_EQ(delegate->asked, 1);
    EXPECT_FALSE(host->isVisible());
}

TEST_F(Sheets, anAlertClosedByTheDesktopAnswersAsEscapeDoesOrStays) {
    // Its Cancel button, else its only button; of several with no Cancel, the person must choose.
    struct Case {
        const char* name;
        std::vector<std::string> buttons;
        // No value stands for an alert that stays open because closing it does not say which of
        // its buttons was meant.
        std::optional<ModalResponse> response;
    } cases[] = {
        {"Remove or Cancel", {"Remove", "Cancel"}, alertSecondButtonReturn},
        {"only OK", {"OK"}, alertFirstButtonReturn},
        {"Reset or Quit", {"Reset", "Quit"}, std::nullopt},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = makeWindow();
        auto alert = make<Alert>();
        alert->setMessageText("The tag set could not be read.");
        for (const auto& title : c.buttons)
            alert->addButton(title);
        std::optional<ModalResponse> response;
        alert->beginSheetModal(host, [&](ModalResponse r) { response = r; });
        // The attached sheet is the alert's own window. In the first row the close gives the
        // second button's code, so it is the Cancel button that counts and not the first one
        // added.
        host->attachedSheet()->performClose();
        EXPECT_EQ(response, c.response);
        EXPECT_EQ(alert->isShown(), !c.response.has_value());
        EXPECT_EQ(host->refusesEvents(), !c.response.has_value());
        // Escape does the same.
        if (!c.response) {
            // With "Reset" and "Quit" Escape has no button to press either, so the key leaves the
            // alert up and still waiting for a choice.
            host->attachedSheet()->sendEvent(Event::key(keycode::escape, "\x1b"));
            EXPECT_TRUE(alert->isShown());
        }
    }
}

} // namespace sheet_tests
