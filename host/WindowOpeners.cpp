#include "host/WindowOpeners.h"

#include "host/FileListWindow.h"
#include "host/SheetParentWindow.h"
#include "host/TagComparisonWindow.h"

#include <VelloranForPhotos/edit_actions/EditorEditValuesWindowController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetEditDescriptionWindowController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetEditEditionWindowController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetEditNameWindowController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetEditionsViewController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetGroupsViewController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetManagerWindowController.h>
#include <VelloranForPhotos/editors/EditorClasses.h>
#include <VelloranForPhotos/editors/GenericEditionViewController.h>
#include <VelloranForPhotos/editors/keywords/KeywordEditItemWindowController.h>
#include <VelloranForPhotos/editors/keywords/KeywordManagerWindowController.h>
#include <VelloranForPhotos/editors/keywords/KeywordOutlineViewController.h>
#include <VelloranForPhotos/files/FileCollectionViewItem.h>
#include <VelloranForPhotos/files/FileFilterOptionsWindowController.h>
#include <VelloranForPhotos/files/FileImportOptionsViewController.h>
#include <VelloranForPhotos/files/FileSortOptionsWindowController.h>
#include <VelloranForPhotos/files/FolderSettingsWindowController.h>
#include <VelloranForPhotos/files/GeotagsSyncViewController.h>
#include <VelloranForPhotos/files/MetadataFileList.h>
#include <VelloranForPhotos/files/OpenPhotosWindowController.h>
#include <VelloranForPhotos/files/QuickLookWindowController.h>
#include <VelloranForPhotos/kit/MetadataFile.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>
#include <VelloranForPhotos/kit/UserDefaultsKeys.h>
#include <VelloranForPhotos/location/SearchLocationWindowController.h>
#include <VelloranForPhotos/tag_panels/TagFilterOptionsWindowController.h>
#include <VelloranForPhotos/tag_panels/TagManageOptionsWindowController.h>
#include <VelloranForPhotos/tag_panels/TagNamePickerWindowController.h>
#include <VelloranForPhotos/tag_panels/TagNamesPickerWindowController.h>
#include <VelloranForPhotos/tag_panels/TagStreamPickerWindowController.h>
#include <VelloranForPhotos/tag_panels/TagStreamsPickerWindowController.h>
#include <VelloranForPhotos/tag_panels/TagValueSyncWindowController.h>
#include <VelloranForPhotos/tasks/TaskManagerWindowController.h>

#include <ledgerine/keywords/KeywordManager.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/presets/PresetManager.h>
#include <ledgerine/tables/ValueSet.h>
#include <ledgerine/tagsets/TagSetManager.h>
#include <ledgerine/tasks/ImportTagEditorsTask.h>
#include <ledgerine/tasks/TaskManager.h>

#include <quillet/TypedUserDefaults.h>

#include <tagwright/TagItem.h>

#include <photos/Asset.h>

#include <appkit/View.h>
#include <appkit/ViewController.h>
#include <appkit/Window.h>
#include <appkit/WindowController.h>

#include <foundation/RunLoop.h>

#include <algorithm>
#include <filesystem>

namespace host {

using foundation::make;
using foundation::Ref;
using TagArgument = WindowOpener::TagArgument;

const std::vector<Ref<ledgerine::TagEditor>>& WindowOpenerContext::editors() {
    if (m_editors) return *m_editors;
    std::vector<ledgerine::TagStorageSource> sources;
    for (const auto& file : m_files)
        sources.emplace_back(std::filesystem::path(file));
    auto task = make<ledgerine::ImportTagEditorsTask>(ledgerine::ImportTagEditorsTask::Settings(sources));
    auto& manager = ledgerine::TaskManager::shared();
    manager.add(task);
    manager.runNow();
    auto editors = task->result();
    if (editors.size() != m_files.size()) {
        std::string message = "the tags of these files could not be read:";
        for (const auto& error : task->errors())
            message += "\n  " + error;
        throw WindowOpenerError(message);
    }
    m_editors = std::move(editors);
    return *m_editors;
}

std::string SheetEnding::jsonLine() const {
    return nlohmann::json{{"interface", interface}, {"response", response}, {"result", result}}.dump();
}

namespace {

// Room for a sheet to hang in, as a document window is larger than its sheets.
constexpr graphics::Size plainParentSize{900, 700};
constexpr const char* parentTitle = "Velloran for Photos";

// A view of the system's in a plain window of the host's, as a host shows it: titled by the host, and
// never smaller than the view's own size, at which its interface file lays it out whole.
Ref<appkit::Window> plainWindow(const Ref<appkit::ViewController>& controller, std::string title) {
    auto window = appkit::Window::withContentViewController(controller);
    window->setTitle(std::move(title));
    window->setMinSize(window->frame().size);
    return window;
}

// What the host does as one of its sheets ends.
struct SheetHooks {
    // The result the host reads after OK; none for a sheet that hands back none.
    std::function<nlohmann::json()> result{};
    // The host's own part: saving what the sheet changed, applying it to the file list.
    std::function<void(appkit::ModalResponse)> ended{};
};

// Begins the sheet on the parent. When it ends, the context hears of its result, the hooks run, and a
// parent made for the sheet alone closes with it.
void beginHostSheet(WindowOpenerContext& context, std::string name, const Ref<appkit::Window>& parent,
                    const Ref<appkit::Window>& sheet, SheetHooks hooks, bool parentCloses) {
    foundation::Weak<appkit::Window> weakParent = parent;
    parent->beginSheet(sheet, [name = std::move(name), hooks = std::move(hooks), told = context.sheetEnded(),
                               weakParent, parentCloses](appkit::ModalResponse response) {
        if (hooks.result && told)
            told({name, response, response == appkit::modalResponseOK ? hooks.result() : nlohmann::json()});
        if (hooks.ended) hooks.ended(response);
        if (!parentCloses) return;
        // After the sheet's own ending has returned.
        foundation::RunLoop::main().async([weakParent] {
            if (auto shown = weakParent.lock(); shown && shown->isVisible()) shown->close();
        });
    });
}

// The sheet on a plain window of its own, as its opener shows it; the opener keeps the controller.
OpenedWindow asSheet(WindowOpenerContext& context, std::string name,
                     const Ref<appkit::WindowController>& controller, SheetHooks hooks = {}) {
    auto parent = SheetParentWindow::open(plainParentSize, parentTitle);
    auto sheet = controller->window();
    beginHostSheet(context, std::move(name), parent, sheet, std::move(hooks), true);
    return {sheet, controller, parent};
}

// How the host reads a sheet's result.
template <class Controller> using ResultOf = std::function<nlohmann::json(const Controller&)>;

template <class Controller>
SheetHooks resultHooks(const Ref<Controller>& controller, const ResultOf<Controller>& result) {
    SheetHooks hooks;
    if (result) hooks.result = [controller, result] { return result(*controller); };
    return hooks;
}

// A sheet under the name of its interface file, seeded as its opener seeds it.
template <class Controller>
WindowOpener sheetOpener(std::function<void(Controller&)> setUp = {}, ResultOf<Controller> result = {}) {
    return {Controller::defaultNibName, TagArgument::optional, [setUp, result](WindowOpenerContext& context) {
                auto controller = make<Controller>();
                if (setUp) setUp(*controller);
                return asSheet(context, Controller::defaultNibName, controller,
                               resultHooks(controller, result));
            }};
}

// A file sheet on the host's file list of the files, as the file window shows it: once the sheet is
// applied, the list shows what it chose.
template <class Controller>
WindowOpener fileSheetOpener(std::function<void(Controller&)> setUp, ResultOf<Controller> result,
                             std::function<void(FileListWindowController&, const Controller&)> apply) {
    return {Controller::defaultNibName, TagArgument::optional,
            [setUp, result, apply](WindowOpenerContext& context) {
                auto list = make<FileListWindowController>(context.editors());
                list->showWindow();
                auto controller = make<Controller>();
                if (setUp) setUp(*controller);
                auto hooks = resultHooks(controller, result);
                foundation::Weak<FileListWindowController> weakList = list;
                hooks.ended = [controller, weakList, apply](appkit::ModalResponse response) {
                    if (auto shown = weakList.lock(); shown && response == appkit::modalResponseOK)
                        apply(*shown, *controller);
                };
                auto sheet = controller->window();
                beginHostSheet(context, Controller::defaultNibName, list->window(), sheet, std::move(hooks),
                               false);
                return OpenedWindow{sheet, controller, list->window(), list};
            }};
}

// The preset manager saves the presets when a sheet of its ends with OK; shown on its own, the host does.
void savePresetsOnOK(appkit::ModalResponse response) {
    if (response == appkit::modalResponseOK) ledgerine::PresetManager::shared()->saveIfNeeded();
}

template <class Items> nlohmann::json namesOf(const Items& items) {
    auto names = nlohmann::json::array();
    for (const auto* item : items)
        names.push_back(item->name());
    return names;
}

// A source as JSON: the file, and the library's asset it stands for. The password is never written out.
nlohmann::json sourcesJSON(const std::vector<ledgerine::TagStorageSource>& sources) {
    auto list = nlohmann::json::array();
    for (const auto& source : sources) {
        nlohmann::json entry{{"url", source.url.string()}};
        if (auto asset = foundation::dynamicCast<photos::Asset>(source.asset))
            entry["asset"] = asset->localIdentifier();
        list.push_back(std::move(entry));
    }
    return list;
}

// A window the process has one of, shown on the user's own data.
template <class Controller> OpenedWindow openShared(WindowOpenerContext&) {
    const auto& controller = Controller::shared();
    controller->showWindow();
    return {controller->window(), controller, nullptr};
}

template <class Controller> WindowOpener sharedOpener() {
    return {Controller::defaultNibName, TagArgument::optional, openShared<Controller>};
}

// Whether the editor class is the one the system gives the tag: the factory's, or for date and time
// tags the action editor's. The not-writable editor is named by hosts for any tag.
bool editsTag(const velloran::EditorClass& editorClass, const tagwright::TagItem& item) {
    namespace EditorClasses = velloran::EditorClasses;
    if (editorClass == EditorClasses::NotWritableEditionViewController()) return true;
    return editorClass == EditorClasses::editionViewControllerType(item) ||
           editorClass == EditorClasses::actionViewControllerType(item);
}

// An editor as a host sheet embeds it: made from its class, its view in a window, loaded with the value
// set of the tag across the files.
WindowOpener editorOpener(const velloran::EditorClass& editorClass) {
    return {std::string(editorClass.defaultNibName()), TagArgument::required,
            [&editorClass](WindowOpenerContext& context) {
                const auto& item = *context.tag();
                if (!editsTag(editorClass, item)) {
                    auto expected = velloran::EditorClasses::editionViewControllerType(item).defaultNibName();
                    throw WindowOpenerError(item.name().rawValue() + " is edited in " +
                                            std::string(expected) + ", not in " +
                                            std::string(editorClass.defaultNibName()));
                }
                std::vector<Ref<ledgerine::TagValueSource>> sources;
                for (const auto& editor : context.editors())
                    sources.push_back(editor);
                ledgerine::ValueSet valueSet(std::move(sources), {&item});
                auto editor = editorClass.make();
                // Titled with the tag it edits, as the tables name it.
                auto window = plainWindow(editor, item.displayName().empty() ? std::string(item.label())
                                                                             : item.displayName());
                window->makeKeyAndOrderFront();
                editor->setTagValueSet(&valueSet);
                return OpenedWindow{window, editor, nullptr};
            },
            [&editorClass](const tagwright::TagItem& item) { return editsTag(editorClass, item); }};
}

// The files of the command line in the host's file list, the first one selected.
OpenedWindow openFileGrid(WindowOpenerContext& context) {
    auto list = make<FileListWindowController>(context.editors());
    list->showWindow();
    return {list->window(), list, nullptr};
}

// The Quick Look panel over the command line's files, the first one selected.
OpenedWindow openQuickLook(WindowOpenerContext& context) {
    auto list = make<velloran::MetadataFileList>();
    std::vector<velloran::MetadataFileList::Entry> entries;
    for (const auto& editor : context.editors())
        entries.push_back({entries.empty(), velloran::MetadataFile::make(editor)});
    list->setFileEntries(entries);
    auto controller = make<velloran::QuickLookWindowController>(list);
    controller->enableQuickLook();
    return {controller->window(), controller, nullptr};
}

// The edit-values sheet on the tags (and, for the tag selection, tags of other kinds) across the files,
// moved to the step that shows the named page.
WindowOpener editValuesOpener(std::string name,
                              std::function<void(velloran::EditorEditValuesWindowController&)> setUp,
                              bool severalKinds = false) {
    return {name, TagArgument::required, [name, setUp, severalKinds](WindowOpenerContext& context) {
                std::vector<const tagwright::TagItem*> items = context.tags();
                if (severalKinds)
                    for (const char* other : {"EXIF:DateTimeOriginal", "EXIF:ISO", "EXIF:Artist"})
                        if (const auto* item = tagwright::TagItem::item(std::string_view(other));
                            item && std::none_of(items.begin(), items.end(),
                                                 [item](const auto* each) { return *each == *item; }))
                            items.push_back(item);
                std::vector<Ref<ledgerine::TagValueSource>> sources;
                for (const auto& editor : context.editors())
                    sources.push_back(editor);
                auto sheet = make<velloran::EditorEditValuesWindowController>();
                sheet->setCache(
                    velloran::EditorEditionCache(ledgerine::ValueSet(std::move(sources), std::move(items))));
                auto opened = asSheet(context, name, sheet);
                if (setUp) setUp(*sheet);
                return opened;
            }};
}

// The sheet on the settings page of an action.
WindowOpener actionPageOpener(std::string name, velloran::FlatActionEdition action) {
    return editValuesOpener(std::move(name), [action](velloran::EditorEditValuesWindowController& sheet) {
        sheet.cache().flatEdition = action;
        sheet.reloadEditContent(velloran::EditorEditionCache::Step::actionEdition, false);
    });
}

// The first preset of the user's presets, selected as the manager window selects it; none without one.
Ref<ledgerine::PresetItem> firstUserPreset() {
    const auto& manager = ledgerine::PresetManager::shared();
    for (const auto& group : manager->groups())
        if (!group->presets().empty()) {
            manager->setSelectedItems({group->presets().front()});
            return group->presets().front();
        }
    return nullptr;
}

// A pane of a preset manager window of its own, in a plain window, on the first of the user's presets.
template <class Pane>
WindowOpener presetPaneOpener(const Ref<Pane>& (velloran::PresetManagerWindowController::*pane)()) {
    return {Pane::defaultNibName, TagArgument::optional, [pane](WindowOpenerContext&) {
                firstUserPreset();
                auto manager = make<velloran::PresetManagerWindowController>();
                manager->window();
                auto controller = ((*manager).*pane)();
                auto window = plainWindow(controller, velloran::localized("PresetManagerWindowTitle"));
                window->makeKeyAndOrderFront();
                return OpenedWindow{window, manager, nullptr};
            }};
}

// A sheet of the preset manager on the first of the user's presets.
template <class Sheet> WindowOpener presetPropertyOpener() {
    return {Sheet::defaultNibName, TagArgument::optional, [](WindowOpenerContext& context) {
                auto sheet = make<Sheet>();
                sheet->window();
                sheet->setItem(firstUserPreset());
                return asSheet(context, Sheet::defaultNibName, sheet, {.ended = savePresetsOnOK});
            }};
}

// The preset manager on the user's presets, the first of them selected.
OpenedWindow openPresetManager(WindowOpenerContext&) {
    const auto& manager = velloran::PresetManagerWindowController::shared();
    manager->showWindow();
    firstUserPreset();
    return {manager->window(), manager, nullptr};
}

// The wizard edits the first preset's first entry, or makes a new one when it has none; with --tag, a new
// entry for the tag.
OpenedWindow openPresetWizard(WindowOpenerContext& context) {
    auto preset = firstUserPreset();
    auto wizard = make<velloran::PresetEditEditionWindowController>();
    wizard->window();
    const bool editsFirst = preset && !preset->entries().empty() && !context.tag();
    velloran::PresetEditionCache cache(preset, editsFirst ? std::optional(0LL) : std::nullopt);
    if (context.tag()) cache.tagItem = context.tag();
    wizard->setCache(cache);
    return asSheet(context, velloran::PresetEditEditionWindowController::defaultNibName, wizard,
                   {.ended = savePresetsOnOK});
}

// The task monitor as a window presents it: a sheet, whose close button ends it.
OpenedWindow openTaskMonitor(WindowOpenerContext& context) {
    const auto& monitor = velloran::TaskManagerWindowController::shared();
    auto sheet = monitor->window();
    const auto size = sheet->frame().size;
    auto parent = SheetParentWindow::open({size.width + 80, size.height + 40}, parentTitle);
    beginHostSheet(context, velloran::TaskManagerWindowController::defaultNibName, parent, sheet, {}, true);
    return {sheet, monitor, parent};
}

// The folder sheet filters by the files given, one token each.
OpenedWindow openFolderSettings(WindowOpenerContext& context) {
    auto controller = make<velloran::FolderSettingsWindowController>();
    if (!context.files().empty())
        controller->setFilePathFilter(tagwright::TagFilePathFilter{context.files()});
    return asSheet(context, velloran::FolderSettingsWindowController::defaultNibName, controller,
                   resultHooks<velloran::FolderSettingsWindowController>(controller, [](const auto& sheet) {
                       nlohmann::json result{{"recurseSubfolders", sheet.recurseSubfolders()}};
                       if (const auto& filter = sheet.filePathFilter()) result["filePathFilter"] = *filter;
                       return result;
                   }));
}

// The import options on a sheet of their own, as their host shows them.
OpenedWindow openFileImportOptions(WindowOpenerContext& context) {
    auto controller = make<velloran::FileImportOptionsViewController>();
    auto parent = SheetParentWindow::open(plainParentSize, parentTitle);
    auto sheet = plainWindow(controller, "Import Options");
    beginHostSheet(context, velloran::FileImportOptionsViewController::defaultNibName, parent, sheet, {},
                   true);
    return {sheet, controller, parent};
}

// The time offset in a plain window, as its host shows it.
OpenedWindow openGeotagsSync(WindowOpenerContext&) {
    auto controller = make<velloran::GeotagsSyncViewController>();
    auto window = plainWindow(controller, "Time Offset");
    window->makeKeyAndOrderFront();
    return {window, controller, nullptr};
}

// The keyword sheet on the keyword manager window, over the selected keyword of the user's store, else its
// first (a new keyword, as the add button makes, when the store is empty).
OpenedWindow openKeywordSheet(WindowOpenerContext&) {
    const auto& manager = velloran::KeywordManagerWindowController::shared();
    manager->showWindow();
    const auto& keywords = ledgerine::KeywordManager::shared();
    if (auto selected = keywords->selectedItem())
        manager->performEditKeywordItem(selected);
    else if (!keywords->items().empty())
        manager->performEditKeywordItem(keywords->items().front());
    else
        manager->performCreateKeywordItem(nullptr);
    const auto& sheet = manager->editItemWindowController();
    if (!sheet) throw WindowOpenerError("the keyword manager shows a sheet already");
    return {sheet->window(), manager, manager->window()};
}

// The outline of the user's keywords in a plain window.
OpenedWindow openKeywordOutline(WindowOpenerContext&) {
    auto manager = make<velloran::KeywordManagerWindowController>();
    manager->window();
    auto window =
        plainWindow(manager->outlineViewController(), velloran::localized("KeywordManagerWindowTitle"));
    window->makeKeyAndOrderFront();
    return {window, manager, nullptr};
}

// The tag comparison of the files given, in their order.
OpenedWindow openTagComparison(WindowOpenerContext& context) {
    if (context.files().size() < 2) throw WindowOpenerError("a comparison needs two files or more");
    auto controller = make<TagComparisonWindowController>();
    controller->showComparison(context.editors());
    return {controller->window(), controller, nullptr};
}

std::vector<WindowOpener> makeOpeners() {
    using namespace velloran;
    namespace Keys = quillet::UserDefaultsKeys;
    using Action = FlatActionEdition;
    using Preset = FlatPresetEdition;
    std::vector<WindowOpener> openers;
    // The value editors; the base class has no interface file.
    for (const auto* editorClass : EditorClasses::all())
        if (editorClass->superclass()) openers.push_back(editorOpener(*editorClass));
    const WindowOpener others[] = {
        // The tag panels, seeded as the viewer seeds them; the pickers and the sync pairs hand back what
        // was chosen.
        sheetOpener<TagFilterOptionsWindowController>(
            [](auto& sheet) {
                sheet.setTagFilter(quillet::standardUserDefaults().get(Keys::lastTagFilter()));
            },
            [](const auto& sheet) { return nlohmann::json(sheet.tagFilter()); }),
        sheetOpener<TagManageOptionsWindowController>(
            [](auto& sheet) { sheet.setTagSetDomain(ledgerine::TagSetManager::Domain::images); }),
        sheetOpener<TagNamePickerWindowController>(
            [](auto& sheet) { sheet.setInstructions(localized("SelectOneTagNamePickerTitle")); },
            [](const auto& sheet) {
                const auto* item = sheet.selectedTagItem();
                return item ? nlohmann::json(item->name()) : nlohmann::json();
            }),
        sheetOpener<TagNamesPickerWindowController>(
            {}, [](const auto& sheet) { return namesOf(sheet.selectedTagItems()); }),
        sheetOpener<TagStreamPickerWindowController>({},
                                                     [](const auto& sheet) {
                                                         const auto& stream = sheet.selectedTagStream();
                                                         return stream ? nlohmann::json(*stream)
                                                                       : nlohmann::json();
                                                     }),
        sheetOpener<TagStreamsPickerWindowController>(
            {}, [](const auto& sheet) { return nlohmann::json(sheet.selectedTagStreams()); }),
        sheetOpener<TagValueSyncWindowController>(
            {}, [](const auto& sheet) { return nlohmann::json(sheet.tagCopies()); }),
        sharedOpener<KeywordManagerWindowController>(),
        // The edit-values sheet and its pages.
        editValuesOpener("EditorEditValuesWindow", {}),
        editValuesOpener("EditorEditStepEditValueView", {}),
        editValuesOpener("EditorEditStepSelectTagsView", {}, true),
        editValuesOpener("EditorEditStepSelectActionView",
                         [](auto& sheet) { sheet.showQuickActionSelection(); }),
        editValuesOpener("EditorEditStepEditRawView", [](auto& sheet) { sheet.showRawEditingStep(); }),
        actionPageOpener("EditorEditStepActionSettingsView", Action::presetEdition(Preset::searchAndReplace)),
        actionPageOpener("PresetEditStepSearchAndReplaceView",
                         Action::presetEdition(Preset::searchAndReplace)),
        actionPageOpener("PresetEditStepCopyOtherValueView",
                         Action::presetEdition(Preset::copyOtherTagValue)),
        actionPageOpener("PresetEditStepEditCurrentValueView",
                         Action::presetEdition(Preset::editCurrentValue)),
        actionPageOpener("EditorEditStepDateDistributionView", Action::dateDistribution()),
        // The preset manager, its panes and sheets.
        {PresetManagerWindowController::defaultNibName, TagArgument::optional, openPresetManager},
        presetPaneOpener(&PresetManagerWindowController::groupsViewController),
        presetPaneOpener(&PresetManagerWindowController::editionsViewController),
        presetPropertyOpener<PresetEditNameWindowController>(),
        presetPropertyOpener<PresetEditDescriptionWindowController>(),
        {PresetEditEditionWindowController::defaultNibName, TagArgument::optional, openPresetWizard},
        // The location search and the task monitor.
        sheetOpener<SearchLocationWindowController>({},
                                                    [](const auto& sheet) {
                                                        const auto& location = sheet.location();
                                                        return location ? nlohmann::json(*location)
                                                                        : nlohmann::json();
                                                    }),
        {TaskManagerWindowController::defaultNibName, TagArgument::optional, openTaskMonitor},
        // The file windows: the file grid, the Photos library picker (over --library, handing back the
        // chosen sources) and Quick Look; the file sheets on the file list, seeded as the file window seeds
        // them, and applied to it.
        {FileCollectionViewItem::defaultIdentifier(), TagArgument::optional, openFileGrid},
        sheetOpener<OpenPhotosWindowController>(
            {}, [](const auto& sheet) { return sourcesJSON(sheet.sources()); }),
        {QuickLookWindowController::defaultNibName, TagArgument::optional, openQuickLook},
        fileSheetOpener<FileFilterOptionsWindowController>(
            [](auto& sheet) {
                sheet.setFileFilter(quillet::standardUserDefaults().get(Keys::lastFileFilter()));
            },
            [](const auto& sheet) { return nlohmann::json(sheet.fileFilter()); },
            [](FileListWindowController& list, const auto& sheet) {
                quillet::standardUserDefaults().set(Keys::lastFileFilter(), sheet.fileFilter());
                list.applyFileFilter(sheet.fileFilter());
            }),
        fileSheetOpener<FileSortOptionsWindowController>(
            [](auto& sheet) { sheet.setFileSort(quillet::standardUserDefaults().get(Keys::lastFileSort())); },
            [](const auto& sheet) { return nlohmann::json(sheet.fileSort()); },
            [](FileListWindowController& list, const auto& sheet) {
                quillet::standardUserDefaults().set(Keys::lastFileSort(), sheet.fileSort());
                list.applyFileSort(sheet.fileSort());
            }),
        {FolderSettingsWindowController::defaultNibName, TagArgument::optional, openFolderSettings},
        {FileImportOptionsViewController::defaultNibName, TagArgument::optional, openFileImportOptions},
        {GeotagsSyncViewController::defaultNibName, TagArgument::optional, openGeotagsSync},
        // The keyword sheet and outline, and the tag comparison.
        {KeywordEditItemWindowController::defaultNibName, TagArgument::optional, openKeywordSheet},
        {KeywordOutlineViewController::defaultNibName, TagArgument::optional, openKeywordOutline},
        {"TagComparison", TagArgument::optional, openTagComparison},
    };
    openers.insert(openers.end(), std::begin(others), std::end(others));
    return openers;
}

} // namespace

std::span<const WindowOpener> windowOpeners() {
    static const std::vector<WindowOpener> openers = makeOpeners();
    return openers;
}

const WindowOpener* findWindowOpener(std::string_view name) {
    for (const auto& opener : windowOpeners())
        if (opener.name == name) return &opener;
    return nullptr;
}

} // namespace host
