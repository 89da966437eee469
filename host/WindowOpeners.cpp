#include "host/WindowOpeners.h"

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
#include <VelloranForPhotos/files/FileCollectionView.h>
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

#include <appkit/CollectionViewFlowLayout.h>
#include <appkit/ScrollView.h>
#include <appkit/View.h>
#include <appkit/Window.h>
#include <appkit/WindowController.h>

#include <filesystem>

namespace host {

using foundation::make;
using foundation::Ref;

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

namespace {

// The sheet on a plain window, as its opener shows it; the opener keeps the controller.
OpenedWindow asSheet(const Ref<appkit::WindowController>& controller) {
    auto parent = make<appkit::Window>(graphics::Rect{0, 0, 900, 700}, appkit::windowStyle::standard);
    parent->setContentView(make<appkit::View>(graphics::Rect{0, 0, 900, 700}));
    parent->makeKeyAndOrderFront();
    auto sheet = controller->window();
    parent->beginSheet(sheet);
    return {sheet, controller, parent};
}

// A sheet under the name of its interface file, seeded as its opener seeds it.
template <class Controller> WindowOpener sheetOpener(std::function<void(Controller&)> setUp = {}) {
    return {Controller::defaultNibName, false, [setUp](WindowOpenerContext&) {
                auto controller = make<Controller>();
                if (setUp) setUp(*controller);
                return asSheet(controller);
            }};
}

// A window the process has one of, shown on the user's own data.
template <class Controller> OpenedWindow openShared(WindowOpenerContext&) {
    const auto& controller = Controller::shared();
    controller->showWindow();
    return {controller->window(), controller, nullptr};
}

template <class Controller> WindowOpener sharedOpener() {
    return {Controller::defaultNibName, false, openShared<Controller>};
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
    return {std::string(editorClass.defaultNibName()), true, [&editorClass](WindowOpenerContext& context) {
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
                auto window = appkit::Window::withContentViewController(editor);
                window->setTitle(std::string(editorClass.name()));
                window->makeKeyAndOrderFront();
                editor->setTagValueSet(&valueSet);
                return OpenedWindow{window, editor, nullptr};
            }};
}

// The files of the command line as a grid of thumbnails, as a host window shows its file list.
class FileGridSource : public foundation::Object, public appkit::CollectionViewDataSource {
    VL_OBJECT(FileGridSource, foundation::Object)
public:
    std::vector<Ref<velloran::MetadataFile>> files;
    int numberOfItemsInSection(appkit::CollectionView&, int) override {
        return static_cast<int>(files.size());
    }
    Ref<appkit::CollectionViewItem> itemForRepresentedObjectAt(appkit::CollectionView& view,
                                                               const appkit::IndexPath& path) override {
        auto item = view.makeItem(velloran::FileCollectionViewItem::defaultIdentifier(), path);
        item->setRepresentedObject(
            velloran::FileCollectionViewItem::representing(files.at(static_cast<std::size_t>(path.item))));
        return item;
    }

protected:
    FileGridSource() = default;
};

OpenedWindow openFileGrid(WindowOpenerContext& context) {
    auto source = make<FileGridSource>();
    for (const auto& editor : context.editors())
        source->files.push_back(velloran::MetadataFile::make(editor));
    auto grid = make<velloran::FileCollectionView>(graphics::Rect{0, 0, 860, 0});
    grid->registerItemFactory(velloran::FileCollectionViewItem::defaultIdentifier(), [] {
        return Ref<appkit::CollectionViewItem>(
            make<velloran::FileCollectionViewItem>(velloran::FileCollectionViewItem::defaultIdentifier()));
    });
    auto layout = grid->collectionViewLayout();
    layout->setItemSize({200, 200});
    layout->setMinimumInteritemSpacing(10);
    layout->setMinimumLineSpacing(10);
    layout->setSectionInset({10, 10, 10, 10});
    grid->setDataSource(source);
    grid->setSelectable(true);
    grid->setAllowsMultipleSelection(true);
    auto scroll = make<appkit::ScrollView>(graphics::Rect{0, 0, 880, 660});
    scroll->setDocumentView(grid);
    auto window = make<appkit::Window>(graphics::Rect{0, 0, 880, 660}, appkit::windowStyle::standard);
    window->setContentView(scroll);
    window->makeKeyAndOrderFront();
    grid->reloadData();
    if (!source->files.empty()) grid->setSelectionIndexPaths({{0, 0}});
    return {window, source, nullptr};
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

// The edit-values sheet on the tag (and, for the tag selection, tags of other kinds) across the files,
// moved to the step that shows the named page.
WindowOpener editValuesOpener(std::string name,
                              std::function<void(velloran::EditorEditValuesWindowController&)> setUp,
                              bool severalKinds = false) {
    return {std::move(name), true, [setUp, severalKinds](WindowOpenerContext& context) {
                std::vector<const tagwright::TagItem*> items{context.tag()};
                if (severalKinds)
                    for (const char* other : {"EXIF:DateTimeOriginal", "EXIF:ISO", "EXIF:Artist"})
                        if (const auto* item = tagwright::TagItem::item(std::string_view(other));
                            item && *item != *context.tag())
                            items.push_back(item);
                std::vector<Ref<ledgerine::TagValueSource>> sources;
                for (const auto& editor : context.editors())
                    sources.push_back(editor);
                auto sheet = make<velloran::EditorEditValuesWindowController>();
                sheet->setCache(
                    velloran::EditorEditionCache(ledgerine::ValueSet(std::move(sources), std::move(items))));
                auto opened = asSheet(sheet);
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
    return {Pane::defaultNibName, false, [pane](WindowOpenerContext&) {
                firstUserPreset();
                auto manager = make<velloran::PresetManagerWindowController>();
                manager->window();
                auto controller = ((*manager).*pane)();
                auto window = appkit::Window::withContentViewController(controller);
                window->makeKeyAndOrderFront();
                return OpenedWindow{window, manager, nullptr};
            }};
}

// A sheet of the preset manager on the first of the user's presets.
template <class Sheet> WindowOpener presetPropertyOpener() {
    return {Sheet::defaultNibName, false, [](WindowOpenerContext&) {
                auto sheet = make<Sheet>();
                sheet->window();
                sheet->setItem(firstUserPreset());
                return asSheet(sheet);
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
    return asSheet(wizard);
}

// The folder sheet filters by the files given, one token each.
OpenedWindow openFolderSettings(WindowOpenerContext& context) {
    auto controller = make<velloran::FolderSettingsWindowController>();
    if (!context.files().empty())
        controller->setFilePathFilter(tagwright::TagFilePathFilter{context.files()});
    return asSheet(controller);
}

// The import options on a sheet of their own, as their host shows them.
OpenedWindow openFileImportOptions(WindowOpenerContext&) {
    auto controller = make<velloran::FileImportOptionsViewController>();
    auto parent = make<appkit::Window>(graphics::Rect{0, 0, 900, 700}, appkit::windowStyle::standard);
    parent->setContentView(make<appkit::View>(graphics::Rect{0, 0, 900, 700}));
    parent->makeKeyAndOrderFront();
    auto sheet = appkit::Window::withContentViewController(controller);
    parent->beginSheet(sheet);
    return {sheet, controller, parent};
}

// The time offset in a plain window, as its host shows it.
OpenedWindow openGeotagsSync(WindowOpenerContext&) {
    auto controller = make<velloran::GeotagsSyncViewController>();
    auto window = appkit::Window::withContentViewController(controller);
    window->setTitle(velloran::GeotagsSyncViewController::defaultNibName);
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
    auto window = appkit::Window::withContentViewController(manager->outlineViewController());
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
        // The tag panels, seeded as the viewer seeds them.
        sheetOpener<TagFilterOptionsWindowController>([](auto& sheet) {
            sheet.setTagFilter(quillet::standardUserDefaults().get(Keys::lastTagFilter()));
        }),
        sheetOpener<TagManageOptionsWindowController>(
            [](auto& sheet) { sheet.setTagSetDomain(ledgerine::TagSetManager::Domain::images); }),
        sheetOpener<TagNamePickerWindowController>(
            [](auto& sheet) { sheet.setInstructions(localized("SelectOneTagNamePickerTitle")); }),
        sheetOpener<TagNamesPickerWindowController>(),
        sheetOpener<TagStreamPickerWindowController>(),
        sheetOpener<TagStreamsPickerWindowController>(),
        sheetOpener<TagValueSyncWindowController>(),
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
        {PresetManagerWindowController::defaultNibName, false, openPresetManager},
        presetPaneOpener(&PresetManagerWindowController::groupsViewController),
        presetPaneOpener(&PresetManagerWindowController::editionsViewController),
        presetPropertyOpener<PresetEditNameWindowController>(),
        presetPropertyOpener<PresetEditDescriptionWindowController>(),
        {PresetEditEditionWindowController::defaultNibName, false, openPresetWizard},
        // The location search and the task monitor.
        sheetOpener<SearchLocationWindowController>(),
        sharedOpener<TaskManagerWindowController>(),
        // The file windows: the file grid, the Photos library picker (over --library) and Quick Look; the
        // file sheets, seeded as the file window seeds them.
        {FileCollectionViewItem::defaultIdentifier(), false, openFileGrid},
        sheetOpener<OpenPhotosWindowController>(),
        {QuickLookWindowController::defaultNibName, false, openQuickLook},
        sheetOpener<FileFilterOptionsWindowController>([](auto& sheet) {
            sheet.setFileFilter(quillet::standardUserDefaults().get(Keys::lastFileFilter()));
        }),
        sheetOpener<FileSortOptionsWindowController>([](auto& sheet) {
            sheet.setFileSort(quillet::standardUserDefaults().get(Keys::lastFileSort()));
        }),
        {FolderSettingsWindowController::defaultNibName, false, openFolderSettings},
        {FileImportOptionsViewController::defaultNibName, false, openFileImportOptions},
        {GeotagsSyncViewController::defaultNibName, false, openGeotagsSync},
        // The keyword sheet and outline, and the tag comparison.
        {KeywordEditItemWindowController::defaultNibName, false, openKeywordSheet},
        {KeywordOutlineViewController::defaultNibName, false, openKeywordOutline},
        {"TagComparison", false, openTagComparison},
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
