/*
 * Checks how a token field turns a comma-separated string into capsules, and how clicks, typing
 * and deletion change that string. The fixture puts one field in a window and gives it a delegate
 * that records each change. The tests draw the field into a recording to learn where its capsules
 * are, click at those places, and send keys through the window to whatever has focus. Results are
 * read back as the string, the token list, the selected index or a new drawing.
 */
#include "AppKitFixture.h"

#include <appkit/TextView.h>
#include <appkit/TokenField.h>
#include <appkit/Window.h>

#include <graphics/RecordingContext.h>

#include <string>
#include <vector>

namespace token_field_tests {

using namespace appkit;
using foundation::make;

namespace {

class TokenWatcher : public foundation::Object, public TextFieldDelegate {
    VL_OBJECT(TokenWatcher, foundation::Object)
public:
    std::vector<std::string> changes;
    // Stores the field's text at the moment of the call, so the list shows both the number of
    // notifications and what the delegate could read in each.
    void controlTextDidChange(TextField& field) override { changes.push_back(field.stringValue()); }

protected:
    TokenWatcher() = default;
};

class TokenFieldTest : public AppKitTest {
protected:
    void SetUp() override {
        AppKitTest::SetUp();
        window = make<Window>(graphics::Rect(0, 0, 400, 300), windowStyle::standard);
        window->makeKeyAndOrderFront();
        field = make<TokenField>();
        field->setFrame({10, 10, 300, 22});
        // The watcher exists by now because its member initializer runs before SetUp().
        field->setDelegate(watcher);
        window->contentView()->addSubview(field);
    }

    struct Drawn {
        std::vector<graphics::Rect> capsules;
        std::vector<graphics::DisplayItem> texts;
    };
    // Draws into a new recording each time, so the result shows the field as it is now. Only fills
    // shaped as rounded rectangles count as capsules, while texts also take in plain text that has
    // no capsule. Rectangles are in the field's own coordinates, which is what click() takes.
    Drawn drawn() const {
        graphics::RecordingContext context;
        field->draw(context, field->bounds());
        Drawn result;
        for (const auto& item : context.items(graphics::DisplayItem::Kind::fill)) {
            if (item.shapeKind() == graphics::Path::ShapeKind::roundedRect)
                result.capsules.push_back(item.rect);
        }
        result.texts = context.items(graphics::DisplayItem::Kind::text);
        return result;
    }
    void click(graphics::Point inField) {
        window->sendEvent(Event::mouse(EventType::leftMouseDown, field->convertPointTo(inField, nullptr)));
        window->sendEvent(Event::mouse(EventType::leftMouseUp, field->convertPointTo(inField, nullptr)));
    }
    // Sends one key event per byte, so it suits ASCII text only. The key code is 0 for every
    // character, and the field must already be focused.
    void type(const std::string& text) {
        for (char c : text)
            window->sendEvent(Event::key(0, std::string(1, c)));
    }

    Ref<Window> window;
    Ref<TokenField> field;
    Ref<TokenWatcher> watcher = make<TokenWatcher>();
};

std::vector<std::string> textsOf(const std::vector<graphics::DisplayItem>& items) {
    std::vector<std::string> texts;
    for (const auto& item : items)
        texts.push_back(item.text());
    return texts;
}

} // namespace

// What a person sees: one capsule per token, in order, around its text, and no separators.
TEST_F(TokenFieldTest, eachTokenIsACapsuleAroundItsTextAndTypedTextFollowsThem) {
    // Only commas separate: the space stays in " sea", and the two adjacent commas enclose an
    // empty token that still gets its capsule.
    field->setStringValue("sky, sea,,sand");
    auto shown = drawn();
    ASSERT_EQ(shown.capsules.size(), 4u);
    EXPECT_EQ(textsOf(shown.texts), (std::vector<std::string>{"sky", " sea", "", "sand"}));
    for (std::size_t i = 0; i < shown.capsules.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(shown.capsules[i].contains(shown.texts[i].rect.center()));
        if (i > 0) {
            EXPECT_GT(shown.capsules[i].x(), shown.capsules[i - 1].maxX());
        }
    }

    // Focusing keeps the tokens; what the user then types after the last comma is plain text after them.
    window->makeFirstResponder(field);
    EXPECT_EQ(drawn().capsules.size(), 4u);
    auto* editor = window->fieldEditor(false, nullptr).get();
    // An empty range at the end is a caret there, so the typing is appended and replaces nothing.
    editor->setSelectedRange({editor->string().size(), 0});
    type(",wa");
    shown = drawn();
    ASSERT_EQ(shown.capsules.size(), 4u);
    // The typed comma closes "sand" and "wa" stands after it without a capsule, hence one text
    // more than capsules. tokens() counts it already.
    ASSERT_EQ(shown.texts.size(), 5u);
    EXPECT_EQ(shown.texts.back().text(), "wa");
    EXPECT_GT(shown.texts.back().rect.x(), shown.capsules.back().maxX());
    EXPECT_EQ(field->tokens(), (std::vector<std::string>{"sky", " sea", "", "sand", "wa"}));

    // Ending the edit makes the typed text a token too.
    window->endEditingFor(nullptr);
    EXPECT_EQ(drawn().capsules.size(), 5u);
}

TEST_F(TokenFieldTest, aClickSelectsATokenAndDeleteRemovesItWithItsSeparator) {
    struct Case {
        const char* name;
        std::string text;
        // Also the index expected from selectedTokenIndex() after the click, where -1 means no
        // token is selected.
        int clicked; // -1: beside the tokens
        std::uint16_t key;
        std::string after;
        bool escapes{false};
    };
    // One separator goes with the token: removing "sea" from "sky,sea,sand" leaves "sky,sand", and
    // removing the last token takes the comma before it. Beside the tokens, Delete is expected to
    // clear the whole text, not just its last character.
    const std::vector<Case> cases{
        {"first", "sky,sea,sand", 0, keycode::deleteBackward, "sea,sand"},
        {"middle", "sky,sea,sand", 1, keycode::deleteBackward, "sky,sand"},
        {"last", "sky,sea,sand", 2, keycode::deleteForward, "sky,sea"},
        {"the only one", "sky", 0, keycode::deleteBackward, ""},
        {"an empty token", "sky,,sand", 1, keycode::deleteBackward, "sky,sand"},
        {"beside the tokens the text is edited as text", "sky,sea", -1, keycode::deleteBackward, ""},
        {"a token with an escaped comma goes whole", "Smith\\, John,sea", 0, keycode::deleteBackward, "sea",
         true},
        {"after an escaped token", "Smith\\, John,C:\\\\", 1, keycode::deleteForward, "Smith\\, John", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one field, so focus is dropped first to end the edit left by the previous
        // row.
        window->makeFirstResponder(nullptr);
        field->setEscapesTokenizingCharacter(c.escapes);
        field->setStringValue(c.text);
        // Cleared after the text is set, so that only the deletion can add to the list.
        watcher->changes.clear();
        auto capsules = drawn().capsules;
        // Five points inside the right edge is beyond the capsules only because these texts are
        // much shorter than the field.
        auto point = c.clicked < 0 ? graphics::Point{field->bounds().maxX() - 5, field->bounds().midY()}
                                   : capsules.at(static_cast<std::size_t>(c.clicked)).center();
        click(point);
        EXPECT_EQ(field->selectedTokenIndex(), c.clicked);
        window->sendEvent(Event::key(c.key, ""));
        EXPECT_EQ(field->stringValue(), c.after);
        EXPECT_EQ(watcher->changes, std::vector<std::string>{c.after}) << "the delegate hears of it";
        EXPECT_EQ(field->selectedTokenIndex(), -1);
    }
}

// A field that escapes its separator holds tokens with commas, and shows each as one capsule.
TEST_F(TokenFieldTest, escapedSeparatorsStayInTheirTokens) {
    field->setEscapesTokenizingCharacter(true);
    struct Case {
        std::string text;
        std::vector<std::string> tokens;
    };
    // A backslash escapes a comma or another backslash and is literal before anything else. So
    // "C:\photos" keeps its backslash, while in "a\\,b" the pair gives one backslash and the comma
    // still separates.
    const std::vector<Case> cases{
        {"Smith\\, John,dusk", {"Smith, John", "dusk"}},
        {"C:\\photos,a\\\\,b", {"C:\\photos", "a\\", "b"}},
        {"trailing\\\\", {"trailing\\"}},
        {",\\,,", {"", ",", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        field->setStringValue(c.text);
        EXPECT_EQ(field->tokens(), c.tokens);
        EXPECT_EQ(textsOf(drawn().texts), c.tokens);
        // Compares tokens, not strings, because a lone and a doubled backslash before "p" read as
        // the same token.
        field->setTokens(c.tokens);
        EXPECT_EQ(field->tokens(), c.tokens) << "written back: " << field->stringValue();
    }
    field->setEscapesTokenizingCharacter(false);
    field->setStringValue("Smith\\, John");
    EXPECT_EQ(field->tokens(), (std::vector<std::string>{"Smith\\", " John"})) << "as typed otherwise";
}

TEST_F(TokenFieldTest, typingLeavesTheSelectedTokenAlone) {
    field->setStringValue("sky,sea");
    click(drawn().capsules.at(0).center());
    ASSERT_EQ(field->selectedTokenIndex(), 0);
    auto* editor = window->fieldEditor(false, nullptr).get();
    editor->setSelectedRange({editor->string().size(), 0});
    // The text becomes "sky,sea,x" and "sky" loses its selection. Delete then takes only the "x";
    // had the selection survived, "sky" would have gone instead.
    type(",x");
    EXPECT_EQ(field->selectedTokenIndex(), -1);
    window->sendEvent(Event::key(keycode::deleteBackward, ""));
    EXPECT_EQ(field->stringValue(), "sky,sea,") << "Delete goes back to deleting text";
}

} // namespace token_field_tests
