// What a person types, in every interface file, each shown as its opener shows it:
// - text typed into a field that has an action, and not committed with Return or Tab, reaches the field's
//   action before the window's default button acts, as when a person types a value and clicks Apply,
//   Continue, Save, OK or Done;
// - a search field searches as the person types, key by key, with no Return;
// - clicking into a field and leaving it, or Return in it, with nothing typed, changes nothing: no value
//   shown, no box ticked, no editor marked edited, no edit queued and no file written;
// - every title a person reads on a control is drawn whole.
#include "host/PhotosHost.h"
#include "host/WindowOpeners.h"

#include <VelloranForPhotos/SystemRegistration.h>
#include <VelloranForPhotos/edit_actions/presets/PresetEditEditionWindowController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetEditionCache.h>
#include <VelloranForPhotos/editors/GenericEditionViewController.h>

#include <testkit/UITest.h>
#include <testkit/ViewQuery.h>

#include <ledgerine/engine/InMemoryEngine.h>
#include <ledgerine/engine/SharedEngine.h>
#include <ledgerine/tasks/TaskManager.h>

#include <tagwright/TagItem.h>

#include <photos/PhotoLibrary.h>

#include <appkit/Alert.h>
#include <appkit/Application.h>
#include <appkit/Button.h>
#include <appkit/ClipView.h>
#include <appkit/CollectionView.h>
#include <appkit/MenuItem.h>
#include <appkit/PopUpButton.h>
#include <appkit/SavePanel.h>
#include <appkit/SearchField.h>
#include <appkit/SegmentedControl.h>
#include <appkit/TableHeaderView.h>
#include <appkit/TableView.h>
#include <appkit/TextField.h>
#include <appkit/TextView.h>
#include <appkit/View.h>
#include <appkit/ViewController.h>
#include <appkit/Window.h>
#include <appkit/WindowController.h>

#include <graphics/RecordingContext.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace typed_text_tests {

namespace fs = std::filesystem;
using foundation::Ref;

namespace {

const char* const uiSuffix = ".ui.json";

// A field by the interface file it comes from and its identifier there.
using FieldKey = std::pair<std::string, std::string>;

// What the shipped interface files say: their names, and their editable fields with an action and their
// search fields.
struct InterfaceFiles {
    std::set<std::string> names;
    std::set<FieldKey> fieldsWithActions;
    std::set<FieldKey> searchFields;
};

const InterfaceFiles& interfaceFiles() {
    static const InterfaceFiles files = [] {
        InterfaceFiles found;
        const fs::path folder = fs::path(VL_SOURCE_DIR) / "VelloranForPhotos" / "resources";
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string filename = entry.path().filename().string();
            if (!filename.ends_with(uiSuffix)) continue;
            const std::string name = filename.substr(0, filename.size() - std::string(uiSuffix).size());
            found.names.insert(name);
            auto file = nlohmann::json::parse(std::ifstream(entry.path()));
            std::vector<const nlohmann::json*> pending{&file};
            while (!pending.empty()) {
                const auto* node = pending.back();
                pending.pop_back();
                if (node->is_object()) {
                    const std::string kind = node->value("class", "");
                    const FieldKey key{name, node->value("identifier", std::string("(no identifier)"))};
                    if (kind.find("Field") != std::string::npos && node->value("editable", true) &&
                        node->contains("action"))
                        found.fieldsWithActions.insert(key);
                    if (kind.find("SearchField") != std::string::npos) found.searchFields.insert(key);
                }
                if (node->is_structured())
                    for (const auto& child : *node)
                        pending.push_back(&child);
            }
        }
        return found;
    }();
    return files;
}

// The interface file a view was loaded from: its own controller's, else the nearest one above it, else
// the window controller's.
std::string fileOf(const Ref<appkit::View>& view) {
    for (auto current = view; current; current = current->superview())
        if (auto controller = current->viewController()) return controller->nibName();
    auto window = view->window();
    auto controller = window ? window->windowController() : nullptr;
    return controller ? controller->windowNibName() : std::string();
}

// The views of the window and its title area, in tree order.
std::vector<Ref<appkit::View>> viewsOf(const Ref<appkit::Window>& window) {
    std::vector<Ref<appkit::View>> views;
    for (const auto& root : {window->contentView(), window->titlebarView()}) {
        if (!root) continue;
        auto all = testkit::ViewQuery::all(root, [](const appkit::View&) { return true; });
        views.insert(views.end(), all.begin(), all.end());
    }
    return views;
}

template <class T> std::vector<Ref<T>> shown(const Ref<appkit::Window>& window) {
    std::vector<Ref<T>> found;
    for (const auto& view : viewsOf(window))
        if (auto typed = foundation::dynamicCast<T>(view); typed && !typed->isHiddenOrHasHiddenAncestor())
            found.push_back(typed);
    return found;
}

// The fields a person can type into, in the order of the view tree.
std::vector<Ref<appkit::TextField>> editableFields(const Ref<appkit::Window>& window) {
    auto fields = shown<appkit::TextField>(window);
    std::erase_if(fields, [](const auto& field) { return !field->isEditable() || !field->isEnabled(); });
    return fields;
}

// Those that send an action.
std::vector<Ref<appkit::TextField>> actionFields(const Ref<appkit::Window>& window) {
    auto fields = editableFields(window);
    std::erase_if(fields, [](const auto& field) { return !field->action(); });
    return fields;
}

// The pop-up buttons of the window that show or hide parts of it, in tree order.
std::vector<Ref<appkit::PopUpButton>> popUps(const Ref<appkit::Window>& window) {
    auto buttons = shown<appkit::PopUpButton>(window);
    std::erase_if(buttons, [](const auto& button) {
        return !button->action() || !button->isEnabled() || button->pullsDown();
    });
    return buttons;
}

// The button that ends the window with what the person entered: the one Return presses, else the one
// that applies, validates, continues or closes.
Ref<appkit::Button> defaultButton(const Ref<appkit::Window>& window) {
    auto buttons = shown<appkit::Button>(window);
    std::erase_if(buttons, [](const Ref<appkit::Button>& button) {
        return dynamic_cast<appkit::PopUpButton*>(button.get()) != nullptr;
    });
    for (const auto& button : buttons)
        if (button->keyEquivalent() == "\r") return button;
    static const std::set<std::string> confirming{
        "applySheet:", "validateSheet:", "continueEdition:", "validateEdition:", "closeSheet:", "choose:"};
    for (const auto& button : buttons)
        if (button->action() && confirming.count(std::string(button->action().name()))) return button;
    return nullptr;
}

// Whether Return in a field presses a button of the window rather than reaching the field alone.
bool returnPressesAButton(const Ref<appkit::Window>& window) {
    for (const auto& button : shown<appkit::Button>(window))
        if (button->keyEquivalent() == "\r" && button->isEnabled()) return true;
    return false;
}

// The value editors the window shows.
std::vector<Ref<velloran::GenericEditionViewController>> editorsOf(const Ref<appkit::Window>& window) {
    std::vector<Ref<velloran::GenericEditionViewController>> editors;
    for (const auto& view : viewsOf(window))
        if (auto editor =
                foundation::dynamicCast<velloran::GenericEditionViewController>(view->viewController()))
            editors.push_back(editor);
    return editors;
}

// The rows the window's tables show.
long shownRows(const Ref<appkit::Window>& window) {
    long rows = 0;
    for (const auto& table : shown<appkit::TableView>(window))
        rows += table->numberOfRows();
    return rows;
}

// One way of showing an interface file as its opener shows it.
struct SetUp {
    std::string label;
    std::function<host::OpenedWindow(host::WindowOpenerContext&)> open;
    const char* tag{nullptr};
};

// What the viewer needs to stay up: the host that plays the photo library, which answers its panels.
class ViewerHolder : public foundation::Object {
    VL_OBJECT(ViewerHolder, foundation::Object)
public:
    std::unique_ptr<host::PhotosHost> photos;
    std::function<void()> onRelease;

protected:
    ViewerHolder() = default;
    void deinit() override {
        photos.reset();
        if (onRelease) onRelease();
        foundation::Object::deinit();
    }
};

// A tag of each kind, so that each editor shows.
const char* const tagsWithFields[] = {"EXIF:Artist",       "EXIF:ISO",
                                      "EXIF:ExposureTime", "EXIF:DateTimeOriginal",
                                      "EXIF:Orientation",  "IPTC:Country-PrimaryLocationCode",
                                      "IPTC:Keywords",     "XMP-exif:FlashFired",
                                      "File:EmbeddedJPG",  "EXIF:TransferFunction"};

struct Sent {
    foundation::Selector action;
    const foundation::Object* sender;
};

// A state of a window: as opened (no pop-up chosen), or one item of one of its pop-ups chosen.
using Choice = std::pair<long, long>;
constexpr Choice asOpened{-1, -1};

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
                                   tag("ExifIFD", "DateTimeOriginal", "2024:01:01 10:00:00"),
                                   tag("IPTC", "Keywords", "alps")});
        }
        ledgerine::setSharedEngine(engine);
        // The Photos picker shows one photo, so that its items show too.
        const auto library = testFolder() / "library";
        fs::create_directories(library);
        fs::copy_file(fs::path(VL_SOURCE_DIR) / "VelloranForPhotos" / "resources" / "Sample.jpg",
                      library / "Sample.jpg");
        photos::PhotoLibrary::useFolder(library.string(), photos::PhotoLibrary::Watching::off)->rescanNow();
        answerAsAPersonInAHurry();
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
        photos::PhotoLibrary::useFolder((testFolder() / "none").string(),
                                        photos::PhotoLibrary::Watching::off);
        ledgerine::setSharedEngine(nullptr);
        testkit::UITest::TearDown();
    }

    // What a window asks on the way (an alert after Apply, a panel) is answered as a person in a hurry
    // answers it, and noted.
    void answerAsAPersonInAHurry() {
        appkit::Application::shared()->setModalAnswerer([this](const appkit::ModalRequest& request) {
            if (auto alert = foundation::dynamicCast<appkit::Alert>(request.source)) {
                alerts.push_back(alert->messageText());
                alert->respond(appkit::alertFirstButtonReturn);
            } else if (auto panel = foundation::dynamicCast<appkit::SavePanel>(request.source)) {
                panel->cancel();
            }
        });
    }

    // Every interface file as its opener shows it: the host's windows (those that edit a tag on a tag of
    // each kind), the preset wizard on each of its pages (the value page on a tag of each kind, so that
    // each editor is seen there too) and the extension's own view as the photo library shows it.
    std::vector<typed_text_tests::SetUp> setUps() {
        std::vector<typed_text_tests::SetUp> all;
        for (const auto& opener : host::windowOpeners()) {
            if (opener.tagArgument == host::WindowOpener::TagArgument::optional) {
                all.push_back({opener.name, opener.open});
                continue;
            }
            for (const char* tag : tagsWithFields)
                all.push_back({opener.name + " on " + tag, opener.open, tag});
        }
        using Flat = velloran::FlatPresetEdition;
        auto wizard = [](std::optional<Flat> action) {
            return [action](host::WindowOpenerContext& context) {
                auto controller = foundation::make<velloran::PresetEditEditionWindowController>();
                controller->window();
                velloran::PresetEditionCache cache;
                cache.tagItem = context.tag();
                cache.flatEdition = action;
                controller->setCache(cache);
                auto parent = foundation::make<appkit::Window>(graphics::Rect{0, 0, 900, 700},
                                                               appkit::windowStyle::standard);
                parent->setContentView(foundation::make<appkit::View>(graphics::Rect{0, 0, 900, 700}));
                parent->makeKeyAndOrderFront();
                parent->beginSheet(controller->window());
                return host::OpenedWindow{controller->window(), controller, parent};
            };
        };
        all.push_back({"the preset wizard's tag page", wizard(std::nullopt)});
        all.push_back({"the preset wizard's action page", wizard(Flat::keepCurrentValue), "EXIF:Artist"});
        all.push_back({"the preset wizard's copy page", wizard(Flat::copyOtherTagValue), "EXIF:Artist"});
        all.push_back(
            {"the preset wizard's search and replace page", wizard(Flat::searchAndReplace), "EXIF:Artist"});
        for (const char* tag : tagsWithFields)
            all.push_back({std::string("the preset wizard's value page on ") + tag,
                           wizard(Flat::editCurrentValue), tag});
        all.push_back({"the extension's view", [this](host::WindowOpenerContext& context) {
                           auto holder = foundation::make<ViewerHolder>();
                           holder->photos = std::make_unique<host::PhotosHost>();
                           holder->onRelease = [this] { answerAsAPersonInAHurry(); };
                           answerAsAPersonInAHurry();
                           holder->photos->start(context.files().front());
                           return host::OpenedWindow{holder->photos->window(), holder, nullptr};
                       }});
        return all;
    }

    // The set-up opened in the state; none when the opener cannot serve it.
    std::optional<host::OpenedWindow> open(const typed_text_tests::SetUp& setUp, Choice choice) {
        const tagwright::TagItem* tag =
            setUp.tag ? tagwright::TagItem::item(std::string_view(setUp.tag)) : nullptr;
        host::WindowOpenerContext context(files, tag);
        host::OpenedWindow opened;
        try {
            opened = setUp.open(context);
        } catch (const host::WindowOpenerError&) {
            return std::nullopt;
        }
        settle();
        if (choice != asOpened) {
            auto buttons = popUps(opened.window);
            const auto index = static_cast<std::size_t>(choice.first);
            if (index < buttons.size() && driver().click(buttons[index]))
                buttons[index]->chooseItemAt(choice.second);
            settle();
        }
        return opened;
    }

    // The states of the set-up's window: as opened, then each item of each pop-up chosen. None when the
    // opener cannot serve it.
    std::vector<Choice> statesOf(const typed_text_tests::SetUp& setUp) {
        auto first = open(setUp, asOpened);
        if (!first) return {};
        std::vector<Choice> choices{asOpened};
        auto buttons = popUps(first->window);
        for (std::size_t b = 0; b < buttons.size(); ++b)
            for (std::size_t i = 0; i < buttons[b]->numberOfItems(); ++i)
                if (auto item = buttons[b]->item(static_cast<long>(i)); item && !item->isSeparatorItem())
                    choices.emplace_back(static_cast<long>(b), static_cast<long>(i));
        close(*first);
        return choices;
    }

    void close(const host::OpenedWindow& opened) {
        if (auto parent = opened.window->sheetParent())
            parent->endSheet(opened.window, appkit::modalResponseCancel);
        for (const auto& window : appkit::Application::shared()->windows())
            window->orderOut();
        settle();
    }

    long indexOf(foundation::Selector action, const foundation::Object* sender) const {
        for (std::size_t i = 0; i < sent.size(); ++i)
            if (sent[i].action == action && sent[i].sender == sender) return static_cast<long>(i);
        return -1;
    }

    long countOf(foundation::Selector action, const foundation::Object* sender) const {
        long count = 0;
        for (const auto& one : sent)
            if (one.action == action && one.sender == sender) ++count;
        return count;
    }

    // What a person could see changed in the window, and what the system would write: every control's
    // value, what each editor would give, the edits queued and the files on disk.
    std::string stateOf(const Ref<appkit::Window>& window) {
        std::ostringstream state;
        for (const auto& view : viewsOf(window)) {
            if (auto field = foundation::dynamicCast<appkit::TextField>(view)) {
                state << "field " << field->identifier() << ": " << field->stringValue() << "\n";
            } else if (auto popUp = foundation::dynamicCast<appkit::PopUpButton>(view)) {
                state << "pop-up " << popUp->identifier() << ": " << popUp->indexOfSelectedItem() << "\n";
            } else if (auto button = foundation::dynamicCast<appkit::Button>(view)) {
                state << "button " << button->identifier() << ": " << static_cast<int>(button->state())
                      << "\n";
            } else if (auto text = foundation::dynamicCast<appkit::TextView>(view)) {
                state << "text " << text->identifier() << ": " << text->string() << "\n";
            }
        }
        for (const auto& editor : editorsOf(window))
            state << editor->className() << (editor->isEdited() ? " edited" : " untouched") << ": "
                  << editor->getEditedStringValue().value_or("(nothing)") << "\n";
        state << "queued edits: " << ledgerine::TaskManager::shared().tasks().size() << "\n";
        state << "writes: " << engine->writes().size() << "\n";
        return state.str();
    }

    std::shared_ptr<ledgerine::InMemoryEngine> engine;
    std::vector<std::string> files;
    std::vector<Sent> sent;
    std::vector<std::string> alerts;
};

} // namespace

TEST_F(TypedTextTest, everyFieldsActionRunsBeforeTheDefaultButtonWhenNoReturnWasPressed) {
    // In every interface file, in every state its pop-ups show, every field with an action gets "2"
    // typed with no Return, then the window's default button is clicked: the field's action must have
    // gone out first. A field of a page that two hosts show (the edit-values sheet and the preset
    // wizard) is checked in each.
    using CheckKey = std::tuple<std::string, std::string, std::string>;
    std::set<CheckKey> checked;
    std::set<FieldKey> checkedFields;
    std::map<CheckKey, std::string> withoutButton;
    std::set<std::string> shownFiles, filesWithActionFields, filesWithButton;
    std::vector<std::string> lost;
    for (const auto& setUp : setUps()) {
        for (const auto& choice : statesOf(setUp)) {
            // One window a field: the button may end the sheet it is on.
            for (std::size_t index = 0;; ++index) {
                auto opened = open(setUp, choice);
                if (!opened) break;
                const auto& window = opened->window;
                for (const auto& view : viewsOf(window))
                    if (auto controller = view->viewController()) shownFiles.insert(controller->nibName());
                if (auto controller = window->windowController())
                    shownFiles.insert(controller->windowNibName());
                auto fields = actionFields(window);
                auto button = defaultButton(window);
                if (button) {
                    for (const auto& view : viewsOf(window))
                        if (auto controller = view->viewController())
                            filesWithButton.insert(controller->nibName());
                    if (auto controller = window->windowController())
                        filesWithButton.insert(controller->windowNibName());
                }
                // A field already checked in another state of the window needs no opening of its own.
                const std::string host = fileOf(window->contentView());
                while (index < fields.size() &&
                       checked.count(CheckKey{fileOf(fields[index]), fields[index]->identifier(), host}))
                    ++index;
                if (index >= fields.size()) {
                    close(*opened);
                    break;
                }
                const auto& field = fields[index];
                const std::string file = fileOf(field);
                filesWithActionFields.insert(file);
                const CheckKey key{file, field->identifier(), host};
                if (checked.count(key)) {
                    close(*opened);
                    continue;
                }
                const std::string where =
                    setUp.label + ", " + file + " field \"" + field->identifier() + "\"";
                sent.clear();
                ASSERT_TRUE(driver().type(field, "2", testkit::Driver::Editing::keepEditing)) << where;
                settle();
                const bool whileTyping = indexOf(field->action(), field.get()) >= 0;
                if (!button || !button->isEnabled()) {
                    // Nothing to press here: the text counts only if it reached the action as it was typed,
                    // as a search field's does. The field may yet be pressed for in another state.
                    if (whileTyping) {
                        checked.insert(key);
                        checkedFields.insert({file, field->identifier()});
                    } else {
                        withoutButton.emplace(key, where);
                    }
                    close(*opened);
                    continue;
                }
                ASSERT_TRUE(driver().click(button)) << where;
                settle();
                const long fieldAction = indexOf(field->action(), field.get());
                const long buttonAction = indexOf(button->action(), button.get());
                if (fieldAction < 0 || buttonAction < 0 || fieldAction > buttonAction) lost.push_back(where);
                checked.insert(key);
                checkedFields.insert({file, field->identifier()});
                close(*opened);
            }
        }
    }
    // A field only ever seen with nothing to press kept its text from its action.
    for (const auto& [key, where] : withoutButton)
        if (!checked.count(key) && !checkedFields.count({std::get<0>(key), std::get<1>(key)})) {
            lost.push_back(where + " (no button to press)");
            checkedFields.insert({std::get<0>(key), std::get<1>(key)});
        }
    EXPECT_EQ(lost, std::vector<std::string>{}) << "typed text that never reached its field's action first";
    for (const auto& alert : alerts)
        std::cout << "an alert on the way: " << alert << "\n";

    const auto& shipped = interfaceFiles();
    std::vector<std::string> unshown;
    for (const auto& name : shipped.names)
        if (!shownFiles.count(name)) unshown.push_back(name);
    EXPECT_EQ(unshown, std::vector<std::string>{}) << "interface files that no set-up here shows";
    std::vector<std::string> unchecked;
    for (const auto& [file, identifier] : shipped.fieldsWithActions)
        if (!checkedFields.count({file, identifier})) unchecked.push_back(file + " " + identifier);
    EXPECT_EQ(unchecked, std::vector<std::string>{}) << "fields with an action that no window showed";

    std::string noFields, noButton;
    for (const auto& name : shipped.names) {
        if (!filesWithActionFields.count(name)) noFields += " " + name;
        if (!filesWithButton.count(name)) noButton += " " + name;
    }
    std::cout << "no editable field with an action:" << noFields
              << "\nnever shown with a default button:" << noButton << "\n";
}

TEST_F(TypedTextTest, everySearchFieldSearchesAsThePersonTypes) {
    // Each search field of the interface files, typed into key by key with no Return: every key sends
    // the search, and where the field filters a list the list shows fewer rows for text nothing matches.
    struct Row {
        FieldKey field;
        bool filtersAList;
    };
    const Row rows[] = {
        {{"CountryEditionView", "search"}, true},
        {{"EnumEditionView", "search"}, true},
        {{"FileSortOptionsWindow", "search"}, true},
        {{"PresetEditStepCopyOtherValueView", "search"}, true},
        {{"PresetEditStepSelectTagsView", "search"}, true},
        // The places come from the gazetteer, later; the search goes out at once.
        {{"SearchLocationWindow", "search"}, false},
        {{"TagManageOptionsWindow", "search"}, true},
        {{"TagNamePickerWindow", "search"}, true},
        {{"TagNamesPickerWindow", "search"}, true},
        {{"TagStreamPickerWindow", "search"}, true},
        {{"TagStreamsPickerWindow", "search"}, true},
    };
    std::set<FieldKey> inTable;
    for (const auto& row : rows)
        inTable.insert(row.field);
    EXPECT_EQ(inTable, interfaceFiles().searchFields) << "every search field of the files has its row";

    const std::string typed = "zqxj";
    std::set<FieldKey> searched;
    std::vector<std::string> faults;
    for (const auto& setUp : setUps()) {
        auto opened = open(setUp, asOpened);
        if (!opened) continue;
        const auto fields = shown<appkit::SearchField>(opened->window);
        close(*opened);
        for (std::size_t index = 0; index < fields.size(); ++index) {
            opened = open(setUp, asOpened);
            auto field = shown<appkit::SearchField>(opened->window).at(index);
            const FieldKey key{fileOf(field), field->identifier()};
            const auto row =
                std::find_if(std::begin(rows), std::end(rows), [&](const Row& r) { return r.field == key; });
            if (searched.count(key) || row == std::end(rows)) {
                close(*opened);
                continue;
            }
            const std::string where = setUp.label + ", " + key.first + " field \"" + key.second + "\"";
            const long before = shownRows(opened->window);
            sent.clear();
            ASSERT_TRUE(driver().typeKeys(field, typed)) << where;
            settle();
            const long searches = countOf(field->action(), field.get());
            if (searches != static_cast<long>(typed.size()))
                faults.push_back(where + ": " + std::to_string(searches) + " searches for " +
                                 std::to_string(typed.size()) + " keys");
            if (row->filtersAList && !(before > 0 && shownRows(opened->window) < before))
                faults.push_back(where + ": the list showed " + std::to_string(before) + " rows, then " +
                                 std::to_string(shownRows(opened->window)));
            searched.insert(key);
            close(*opened);
        }
    }
    EXPECT_EQ(faults, std::vector<std::string>{});
    EXPECT_EQ(searched, inTable) << "search fields that no window showed";
}

TEST_F(TypedTextTest, aFieldClickedIntoAndLeftOrGivenReturnUntouchedChangesNothing) {
    // In every interface file, in every state, each field a person can type into is clicked into and
    // left, then clicked into again and given Return (where Return reaches the field rather than a
    // button) and left by Tab: the window shows what it showed, no editor is edited (none at all as
    // opened), no edit is queued and no file written.
    std::vector<std::string> faults;
    std::set<FieldKey> tried;
    for (const auto& setUp : setUps()) {
        for (const auto& choice : statesOf(setUp)) {
            auto opened = open(setUp, choice);
            if (!opened) break;
            const auto& window = opened->window;
            const bool returnReachesTheField = !returnPressesAButton(window);
            auto check = [&](const std::string& where, const std::string& before) {
                settle();
                const auto after = stateOf(window);
                if (after != before) faults.push_back(where + ":\n" + before + "became\n" + after);
            };
            if (choice == asOpened)
                for (const auto& editor : editorsOf(window))
                    if (editor->isEdited())
                        faults.push_back(setUp.label + ": " + std::string(editor->className()) +
                                         " edited as opened");
            for (const auto& field : editableFields(window)) {
                const std::string where =
                    setUp.label + ", " + fileOf(field) + " field \"" + field->identifier() + "\"";
                tried.insert({fileOf(field), field->identifier()});
                const auto before = stateOf(window);
                ASSERT_TRUE(driver().click(field)) << where;
                window->endEditingFor(nullptr);
                check(where + ", clicked into and left", before);
                if (!returnReachesTheField) continue;
                ASSERT_TRUE(driver().click(field)) << where;
                ASSERT_TRUE(driver().pressReturn(window)) << where;
                ASSERT_TRUE(driver().pressKey(window, appkit::keycode::tab, "\t")) << where;
                window->endEditingFor(nullptr);
                check(where + ", Return and Tab", before);
            }
            for (const auto& text : shown<appkit::TextView>(window)) {
                if (!text->isEditable()) continue;
                const std::string where =
                    setUp.label + ", " + fileOf(text) + " text \"" + text->identifier() + "\"";
                const auto before = stateOf(window);
                ASSERT_TRUE(driver().click(text)) << where;
                window->makeFirstResponder(nullptr);
                check(where + ", clicked into and left", before);
            }
            close(*opened);
        }
    }
    EXPECT_EQ(faults, std::vector<std::string>{});
    std::vector<std::string> untried;
    for (const auto& [file, identifier] : interfaceFiles().fieldsWithActions)
        if (!tried.count({file, identifier})) untried.push_back(file + " " + identifier);
    EXPECT_EQ(untried, std::vector<std::string>{}) << "fields with an action that no window showed";
}

namespace {

// Whether the view shows what the files hold rather than the window's own words: a list's rows, a grid's
// items, a field being typed into.
bool showsData(const Ref<appkit::View>& view) {
    for (auto current = view->superview(); current; current = current->superview())
        if (foundation::dynamicCast<appkit::TableView>(current) ||
            foundation::dynamicCast<appkit::CollectionView>(current))
            return true;
    auto field = foundation::dynamicCast<appkit::TextField>(view);
    return field && field->isEditable();
}

// The words a person reads on the view that do not show whole: each text it draws that is wider than the
// room it is drawn in (cut with an ellipsis or clipped), or that wraps onto lines the room has no space
// for, or a view that its window cuts off.
std::vector<std::string> cutTexts(const Ref<appkit::View>& view) {
    std::vector<std::string> cut;
    graphics::RecordingContext context(view->isFlipped());
    view->draw(context, view->bounds());
    for (const auto& item : context.items(graphics::DisplayItem::Kind::text)) {
        if (item.text().empty()) continue;
        const auto style = item.paragraphStyle().value_or(graphics::ParagraphStyle{});
        const bool wraps = graphics::isWrapping(style.lineBreakMode);
        const auto room = item.rect;
        const bool whole =
            wraps ? item.string.boundingRect({room.width(), 0}, item.options).height() <= room.height() + 1
                  : item.string.size().width <= room.width() + 0.5;
        if (!whole) cut.push_back(item.text());
    }
    // A view in a scroll view may run on out of sight; any other must lie within the part of its window
    // it is in: the content, or the title area.
    for (auto current = view->superview(); current; current = current->superview())
        if (foundation::dynamicCast<appkit::ClipView>(current)) return cut;
    if (auto window = view->window()) {
        auto area = window->contentView();
        if (auto bar = window->titlebarView(); bar && view->isDescendant(*bar)) area = bar;
        if (area) {
            const auto inWindow = view->convertRectTo(view->bounds(), nullptr);
            const auto room = area->convertRectTo(area->bounds(), nullptr);
            if (!room.insetBy(-1, -1).contains(inWindow)) cut.push_back("(the view runs out of its window)");
        }
    }
    return cut;
}

// Whether a title says something in words: a letter in it, not only signs like "<", "↺" or "?".
bool hasWords(const std::string& title) {
    return std::any_of(title.begin(), title.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // ASCII letters, and the lead bytes of the Latin, Greek and Cyrillic letters in UTF-8.
        return std::isalpha(byte) || (byte >= 0xC3 && byte <= 0xD3);
    });
}

} // namespace

TEST_F(TypedTextTest, everyTitleAPersonReadsOnAControlShowsWhole) {
    // In every interface file as its opener shows it, the titles of its buttons, pop-ups and segments, its
    // labels and its lists' column titles are drawn whole: none is cut short, clipped or left outside the
    // window, so that a person can read what each control does. A button that shows a picture or a sign
    // instead of words says it in its tool tip.
    std::set<std::string> cut, unlabelled;
    for (const auto& setUp : setUps()) {
        auto opened = open(setUp, asOpened);
        if (!opened) continue;
        for (const auto& window : {opened->window, opened->parent}) {
            if (!window) continue;
            // Laid out as the screen lays a window out before it draws it.
            if (auto content = window->contentView()) content->layoutSubtreeIfNeeded();
            for (const auto& view : viewsOf(window)) {
                if (view->isHiddenOrHasHiddenAncestor() || showsData(view)) continue;
                const bool titled = foundation::dynamicCast<appkit::Button>(view) ||
                                    foundation::dynamicCast<appkit::SegmentedControl>(view) ||
                                    foundation::dynamicCast<appkit::TextField>(view) ||
                                    foundation::dynamicCast<appkit::TableHeaderView>(view);
                if (!titled) continue;
                if (auto button = foundation::dynamicCast<appkit::Button>(view);
                    button && !foundation::dynamicCast<appkit::PopUpButton>(view) &&
                    button->buttonType() != appkit::ButtonType::switchButton && !hasWords(button->title()) &&
                    button->toolTip().empty())
                    unlabelled.insert(fileOf(view) + " " + view->identifier() + " \"" + button->title() +
                                      "\"");
                for (const auto& text : cutTexts(view))
                    cut.insert(fileOf(view) + " " + std::string(view->className()) + " " +
                               view->identifier() + ": \"" + text + "\"");
            }
        }
        close(*opened);
    }
    EXPECT_EQ(cut, std::set<std::string>{}) << "titles a person cannot read whole";
    EXPECT_EQ(unlabelled, std::set<std::string>{})
        << "buttons that say in no word what they do and have no tool tip to say it";
}

} // namespace typed_text_tests
