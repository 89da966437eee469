// Typed text counts, in every window the host opens: text typed into a field that has an action, and
// not committed with Return or Tab, reaches the field's action before the window's default button acts,
// as when a person types a value and clicks Apply, Continue, Save, OK or Done.
#include "host/WindowOpeners.h"

#include <VelloranForPhotos/SystemRegistration.h>

#include <testkit/UITest.h>
#include <testkit/ViewQuery.h>

#include <ledgerine/engine/InMemoryEngine.h>
#include <ledgerine/engine/SharedEngine.h>
#include <ledgerine/tasks/TaskManager.h>

#include <tagwright/TagItem.h>

#include <appkit/Alert.h>
#include <appkit/Application.h>
#include <appkit/Button.h>
#include <appkit/MenuItem.h>
#include <appkit/PopUpButton.h>
#include <appkit/SavePanel.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace typed_text_tests {

namespace fs = std::filesystem;
using foundation::Ref;

namespace {

// A field by the class of the controller its interface file belongs to and its identifier there.
using FieldKey = std::pair<std::string, std::string>;

// Every editable field with an action in the shipped interface files.
std::set<FieldKey> fieldsWithActions() {
    std::set<FieldKey> fields;
    const fs::path folder = fs::path(VL_SOURCE_DIR) / "VelloranForPhotos" / "resources";
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().string().find(".ui.json") == std::string::npos) continue;
        auto file = nlohmann::json::parse(std::ifstream(entry.path()));
        const std::string owner = file.value("ownerClass", "");
        std::vector<const nlohmann::json*> pending{&file};
        while (!pending.empty()) {
            const auto* node = pending.back();
            pending.pop_back();
            if (node->is_object()) {
                const std::string kind = node->value("class", "");
                if (kind.find("Field") != std::string::npos && node->value("editable", true) &&
                    node->contains("action"))
                    fields.insert({owner, node->value("identifier", std::string("(no identifier)"))});
            }
            if (node->is_structured())
                for (const auto& child : *node)
                    pending.push_back(&child);
        }
    }
    return fields;
}

// The fields a person can type into that send an action, in the window and its title area, in the
// order of the view tree.
std::vector<Ref<appkit::TextField>> actionFields(const Ref<appkit::Window>& window) {
    std::vector<Ref<appkit::TextField>> fields;
    for (const auto& root : {window->contentView(), window->titlebarView()}) {
        if (!root) continue;
        for (const auto& field : testkit::ViewQuery::allOf<appkit::TextField>(root))
            if (field->isEditable() && field->isEnabled() && field->action() &&
                !field->isHiddenOrHasHiddenAncestor())
                fields.push_back(field);
    }
    return fields;
}

// The pop-up buttons of the window that show or hide parts of it, in tree order.
std::vector<Ref<appkit::PopUpButton>> popUps(const Ref<appkit::Window>& window) {
    std::vector<Ref<appkit::PopUpButton>> buttons;
    for (const auto& button : testkit::ViewQuery::allOf<appkit::PopUpButton>(window->contentView()))
        if (button->action() && button->isEnabled() && !button->pullsDown() &&
            !button->isHiddenOrHasHiddenAncestor())
            buttons.push_back(button);
    return buttons;
}

// The button that ends the window with what the person entered: the one Return presses, else the one
// that applies, validates, continues or closes.
Ref<appkit::Button> defaultButton(const Ref<appkit::Window>& window) {
    auto buttons = testkit::ViewQuery::allOf<appkit::Button>(window->contentView());
    std::erase_if(buttons, [](const Ref<appkit::Button>& button) {
        return button->isHiddenOrHasHiddenAncestor() || dynamic_cast<appkit::PopUpButton*>(button.get());
    });
    for (const auto& button : buttons)
        if (button->keyEquivalent() == "\r") return button;
    static const std::set<std::string> confirming{
        "applySheet:", "validateSheet:", "continueEdition:", "validateEdition:", "closeSheet:", "choose:"};
    for (const auto& button : buttons)
        if (button->action() && confirming.count(std::string(button->action().name()))) return button;
    return nullptr;
}

struct Sent {
    foundation::Selector action;
    const foundation::Object* sender;
};

class TypedTextTest : public testkit::UITest {
protected:
    void SetUp() override {
        testkit::UITest::SetUp();
        velloran::registerSystemClasses();
        engine = std::make_shared<ledgerine::InMemoryEngine>();
        for (const char* name : {"a.jpg", "b.jpg"}) {
            auto path = testFolder() / name;
            std::ofstream(path) << "";
            files.push_back(path.string());
            auto tag = [](const char* group, const char* tagName, const char* value) {
                return ledgerine::EngineTag{group,
                                            tagName,
                                            ledgerine::EngineValue::single(value),
                                            ledgerine::EngineValue::single(value),
                                            {}};
            };
            engine->setTags(path, {tag("IFD0", "Artist", "Ann"), tag("ExifIFD", "ISO", "200"),
                                   tag("ExifIFD", "ExposureTime", "0.004"), tag("IFD0", "Orientation", "1"),
                                   tag("ExifIFD", "DateTimeOriginal", "2024:01:01 10:00:00")});
        }
        ledgerine::setSharedEngine(engine);
        // What a window asks on the way (an alert after Apply, a panel) is answered as a person in a hurry
        // answers it, and noted.
        appkit::Application::shared()->setModalAnswerer([this](const appkit::ModalRequest& request) {
            if (auto alert = foundation::dynamicCast<appkit::Alert>(request.source)) {
                alerts.push_back(alert->messageText());
                alert->respond(appkit::alertFirstButtonReturn);
            } else if (auto panel = foundation::dynamicCast<appkit::SavePanel>(request.source)) {
                panel->cancel();
            }
        });
        appkit::Application::shared()->setActionObserver([this](foundation::Selector action,
                                                                const Ref<foundation::Object>&,
                                                                const Ref<foundation::Object>& sender) {
            sent.push_back({action, sender.get()});
        });
    }
    void TearDown() override {
        appkit::Application::shared()->setActionObserver({});
        ledgerine::TaskManager::shared().runNow();
        settle();
        ledgerine::setSharedEngine(nullptr);
        testkit::UITest::TearDown();
    }

    long indexOf(foundation::Selector action, const foundation::Object* sender) const {
        for (std::size_t i = 0; i < sent.size(); ++i)
            if (sent[i].action == action && sent[i].sender == sender) return static_cast<long>(i);
        return -1;
    }

    std::shared_ptr<ledgerine::InMemoryEngine> engine;
    std::vector<std::string> files;
    std::vector<Sent> sent;
    std::vector<std::string> alerts;
};

void close(const host::OpenedWindow& opened) {
    if (auto parent = opened.window->sheetParent())
        parent->endSheet(opened.window, appkit::modalResponseCancel);
    for (const auto& window : appkit::Application::shared()->windows())
        window->orderOut();
}

} // namespace

TEST_F(TypedTextTest, everyFieldsActionRunsBeforeTheDefaultButtonWhenNoReturnWasPressed) {
    // The windows as the host opens them, a window that edits a tag on a tag of each kind that has
    // fields; in each, every choice of its pop-ups, as a person shows the parts behind them.
    std::vector<std::pair<const host::WindowOpener*, const char*>> cases;
    for (const auto& opener : host::windowOpeners()) {
        if (!opener.needsTag) {
            cases.emplace_back(&opener, nullptr);
            continue;
        }
        for (const char* tag : {"EXIF:Artist", "EXIF:ISO", "EXIF:ExposureTime", "EXIF:DateTimeOriginal",
                                "EXIF:Orientation", "IPTC:Country-PrimaryLocationCode"})
            cases.emplace_back(&opener, tag);
    }
    std::set<FieldKey> checked;
    std::map<FieldKey, std::string> withoutButton;
    std::vector<std::string> lost;
    for (const auto& [opener, tagName] : cases) {
        const tagwright::TagItem* tag =
            tagName ? tagwright::TagItem::item(std::string_view(tagName)) : nullptr;
        host::WindowOpenerContext context(files, tag);
        auto open = [&, opener = opener](std::pair<long, long> choice) -> std::optional<host::OpenedWindow> {
            host::OpenedWindow opened;
            try {
                opened = opener->open(context);
            } catch (const host::WindowOpenerError&) {
                return std::nullopt;
            }
            settle();
            if (choice.first >= 0) {
                auto buttons = popUps(opened.window);
                if (choice.first < static_cast<long>(buttons.size()) &&
                    driver().click(buttons[static_cast<std::size_t>(choice.first)]))
                    buttons[static_cast<std::size_t>(choice.first)]->chooseItemAt(choice.second);
                settle();
            }
            return opened;
        };
        // The states: as opened, then each item of each pop-up chosen.
        std::vector<std::pair<long, long>> choices{{-1, -1}};
        if (auto first = open({-1, -1})) {
            auto buttons = popUps(first->window);
            for (std::size_t b = 0; b < buttons.size(); ++b)
                for (std::size_t i = 0; i < buttons[b]->numberOfItems(); ++i)
                    if (auto item = buttons[b]->item(static_cast<long>(i)); item && !item->isSeparatorItem())
                        choices.emplace_back(static_cast<long>(b), static_cast<long>(i));
            close(*first);
            settle();
        } else {
            continue;
        }
        for (const auto& choice : choices) {
            // One window a field: the button may end the sheet it is on.
            for (std::size_t index = 0;; ++index) {
                auto opened = open(choice);
                if (!opened) break;
                auto fields = actionFields(opened->window);
                auto button = defaultButton(opened->window);
                const bool done = index >= fields.size();
                auto field = done ? nullptr : fields[index];
                auto target = field ? field->target() : nullptr;
                FieldKey key{target ? std::string(target->className()) : std::string(),
                             field ? field->identifier() : ""};
                if (done || checked.count(key)) {
                    close(*opened);
                    settle();
                    if (done) break;
                    continue;
                }
                std::string where = opener->name + (tagName ? std::string(" on ") + tagName : "") +
                                    ", field \"" + field->identifier() + "\"";
                sent.clear();
                ASSERT_TRUE(driver().type(field, "2", testkit::Driver::Editing::keepEditing)) << where;
                settle();
                const bool whileTyping = indexOf(field->action(), field.get()) >= 0;
                if (!button || !button->isEnabled()) {
                    // Nothing to press here: the text counts only if it reached the action as it was typed,
                    // as a search field's does. The field may yet be pressed for in another window.
                    if (whileTyping)
                        checked.insert(key);
                    else
                        withoutButton.emplace(key, where);
                    close(*opened);
                    settle();
                    continue;
                }
                ASSERT_TRUE(driver().click(button)) << where;
                settle();
                long fieldAction = indexOf(field->action(), field.get());
                long buttonAction = indexOf(button->action(), button.get());
                if (fieldAction < 0 || buttonAction < 0 || fieldAction > buttonAction) lost.push_back(where);
                checked.insert(key);
                close(*opened);
                settle();
            }
        }
    }
    // A field only ever seen with nothing to press kept its text from its action.
    for (const auto& [key, where] : withoutButton)
        if (!checked.count(key)) {
            lost.push_back(where + " (no button to press)");
            checked.insert(key);
        }
    EXPECT_EQ(lost, std::vector<std::string>{}) << "typed text that never reached its field's action first";
    for (const auto& alert : alerts)
        std::cout << "an alert on the way: " << alert << "\n";
    std::vector<FieldKey> unchecked;
    for (const auto& field : fieldsWithActions())
        if (!checked.count(field)) unchecked.push_back(field);
    std::string names;
    for (const auto& [owner, identifier] : unchecked)
        names += "\n  " + owner + " " + identifier;
    EXPECT_TRUE(unchecked.empty()) << "fields no window of the host showed:" << names;
}

} // namespace typed_text_tests
