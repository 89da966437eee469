// The viewer's commands: copies, sidecar export, the tag sheets, help, and their validation.
#include <VelloranForPhotos/viewer/PhotoEditingViewController.h>

#include <VelloranForPhotos/kit/MetadataFile.h>
#include <VelloranForPhotos/kit/SheetHelpers.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>
#include <VelloranForPhotos/kit/UserDefaultsKeys.h>
#include <VelloranForPhotos/tag_panels/TagFilterOptionsWindowController.h>
#include <VelloranForPhotos/tag_panels/TagManageOptionsWindowController.h>

#include <appkit/Alert.h>
#include <appkit/Application.h>
#include <appkit/MenuItem.h>
#include <appkit/SavePanel.h>
#include <appkit/TableView.h>
#include <appkit/UserInterfaceItem.h>
#include <appkit/Window.h>

#include <ledgerine/model/TagEditor.h>
#include <ledgerine/model/TagEditorCopies.h>
#include <ledgerine/model/TagPasteboard.h>
#include <ledgerine/tasks/EditionTask.h>
#include <ledgerine/tasks/ExportTagValuesTask.h>
#include <ledgerine/tasks/TaskManager.h>
#include <ledgerine/values/TextLocation.h>

#include <quillet/MainThread.h>
#include <quillet/TypedUserDefaults.h>

#include <foundation/RunLoop.h>

#include <algorithm>
#include <array>
#include <utility>

namespace velloran {

using foundation::make;
using ledgerine::TagValueTable;

namespace {

// The sidecar file type each export action passes on.
constexpr std::array<std::pair<const char*, const char*>, 7> exportActions{{
    {"exportSidecarEXIF:", "exif"},
    {"exportSidecarMIE:", "mie"},
    {"exportSidecarEXV:", "exv"},
    {"exportSidecarICC:", "icc"},
    {"exportSidecarVRD:", "vrd"},
    {"exportSidecarCSV:", "csv"},
    {"exportSidecarJSON:", "json"},
}};

// Keeps the sources of the content's request that are tag editors, in their order. A source of
// another type fails the cast and is dropped, so the result can be shorter than the request's
// list, or empty.
std::vector<Ref<ledgerine::TagEditor>> tagEditors(const TagValueTable::Content& content) {
    std::vector<Ref<ledgerine::TagEditor>> editors;
    for (auto& source : content.request.editors)
        if (auto editor = std::dynamic_pointer_cast<ledgerine::TagEditor>(source)) editors.push_back(editor);
    return editors;
}

// An empty content gives an empty set, with no range inserted. With three entries the range starts
// at 0 with length 3 and covers rows 0, 1 and 2, section headings included.
foundation::IndexSet allRows(const TagValueTable::Content& content) {
    foundation::IndexSet rows;
    if (!content.entries.empty()) rows.insert(foundation::Range{0, content.entries.size()});
    return rows;
}

} // namespace

// Binds action names to commands and to the checks that decide whether they are available. The
// binding is by string, so a name here has to match what its sender uses, such as the
// jumpToSection: set on the jump menu's items.
void PhotoEditingViewController::registerActions(foundation::ActionTable& table) {
    using C = PhotoEditingViewController;
    table.add<C>("copySelectedTableValue:", &C::copySelectedTableValue, &C::canCopySelectedTableValue);
    table.add<C>("copyGPSCoordinate:", &C::copyGPSCoordinate, &C::canCopyGPSCoordinate);
    table.add<C>("copyIPTCLocation:", &C::copyIPTCLocation, &C::canCopyIPTCLocation);
    table.add<C>("copySelectedTags:", &C::copySelectedTags, &C::canCopySelectedTags);
    table.add<C>("copyDisplayedTags:", &C::copyDisplayedTags, &C::canCopyDisplayedTags);
    // The sidecar commands differ just in the file type, so one loop binds them: exportSidecarMIE:
    // ends in exportSidecarFile("mie"). The lambdas cast the target without a check, which holds
    // as long as this table serves objects of this class.
    for (auto [selector, fileType] : exportActions) {
        std::string type = fileType;
        table.add(
            selector,
            [type](foundation::Object& target, const Ref<foundation::Object>&) {
                static_cast<C&>(target).exportSidecarFile(type);
            },
            [](const foundation::Object& target, const Ref<foundation::Object>&) {
                return static_cast<const C&>(target).canExportSidecarFile();
            });
    }
    table.add<C>("showTagSelectPanel:", &C::showTagSelectPanel, &C::canShowTagSelectPanel);
    table.add<C>("showTagFilterPanel:", &C::showTagFilterPanel, &C::canShowTagFilterPanel);
    table.add<C>("showTagManagePanel:", &C::showTagManagePanel, &C::canShowTagManagePanel);
    // The help button and the jump pop-up send these; a menu that validates its items never enables them.
    table.add<C>("showHelp:", &C::showHelp, Validation::alwaysOff);
    table.add<C>("jumpToSection:", &C::jumpToSection, Validation::alwaysOff);
}

// MARK: - Availability

bool PhotoEditingViewController::canCopySelectedTableValue() const {
    // Reads the member because valueTable() is not const and cannot be called from here. While the
    // content is outdated the command stays off, even with rows selected.
    return !m_valueTable
               ? false
               : !m_valueTable->isContentOutdated() && !m_valueTable->content().selectedRows.isEmpty();
}

// Asks the file's editor and not the table, so a coordinate whose row the filter hides can still
// be copied.
bool PhotoEditingViewController::canCopyGPSCoordinate() const {
    return m_metadataFile && m_metadataFile->editor()->gpsCoordinate().has_value();
}

bool PhotoEditingViewController::canCopyIPTCLocation() const {
    return m_metadataFile && m_metadataFile->editor()->iptcTextLocation().has_value();
}

// The selection meant here is the one in the table's content, which is also what the copy works
// from, not the table view's own.
bool PhotoEditingViewController::canCopySelectedTags() const {
    return m_metadataFile && m_valueTable && !m_valueTable->content().selectedRows.isEmpty();
}

bool PhotoEditingViewController::canCopyDisplayedTags() const {
    return m_metadataFile && m_valueTable && !m_valueTable->content().entries.empty();
}

bool PhotoEditingViewController::canExportSidecarFile() const {
    return m_metadataFile != nullptr;
}

// MARK: - Copies

void PhotoEditingViewController::copySelectedTableValue(const Ref<foundation::Object>&) {
    // A local copy, so that the selection tested and the value referred to below come from the
    // same content and stay valid to the end.
    auto content = valueTable()->content();
    if (content.selectedRows.isEmpty()) return;
    auto& value = content.selectionValue;
    // One value goes to the pasteboard as it is. Several values cannot be given as one string, so
    // they cause a beep and no write. With neither, an empty string is written.
    if (value.isOne())
        ledgerine::TagPasteboard::shared().setString(*value.oneValue());
    else if (value.isSeveral())
        appkit::Application::shared()->beep();
    else
        ledgerine::TagPasteboard::shared().setString("");
}

void PhotoEditingViewController::addCopyTask(std::function<void(const TagValueTable::Content&)> copy) {
    // The task keeps its own copy of the content, so later changes of the table do not change what it copies.
    auto content = valueTable()->content();
    // When the task runs, the copy function receives the content captured above, not the table's
    // content at that moment. This method just queues the work, so callers must not expect the
    // pasteboard to be filled when it returns.
    auto task =
        make<ledgerine::EditionTask>(std::nullopt, [content, copy = std::move(copy)] { copy(content); });
    ledgerine::TaskManager::shared().add(task);
}

void PhotoEditingViewController::copyGPSCoordinate(const Ref<foundation::Object>&) {
    // Checks again because a direct call does not pass through the action table's validation. The
    // other tag copies below do the same.
    if (!canCopyGPSCoordinate()) return;
    addCopyTask(
        [](const TagValueTable::Content& content) { ledgerine::copyGPSCoordinate(tagEditors(content)); });
}

void PhotoEditingViewController::copyIPTCLocation(const Ref<foundation::Object>&) {
    if (!canCopyIPTCLocation()) return;
    // Which tags are copied depends on the fixed list of location names, not on the rows selected
    // or shown.
    addCopyTask([](const TagValueTable::Content& content) {
        ledgerine::copyTags(tagEditors(content), ledgerine::iptcLocationTagNames());
    });
}

void PhotoEditingViewController::copySelectedTags(const Ref<foundation::Object>&) {
    if (!canCopySelectedTags()) return;
    // The names are worked out before the task is queued, while the selected row indexes still
    // belong to the content they are looked up in.
    auto names = valueTable()->content().names(valueTable()->content().selectedRows);
    addCopyTask(
        [names](const TagValueTable::Content& content) { ledgerine::copyTags(tagEditors(content), names); });
}

void PhotoEditingViewController::copyDisplayedTags(const Ref<foundation::Object>&) {
    if (!canCopyDisplayedTags()) return;
    // Names and rows come from one local copy, so the range built by allRows fits the entries it
    // is applied to. Displayed means present in the table's entries, whether or not the row is
    // scrolled into view.
    auto content = valueTable()->content();
    auto names = content.names(allRows(content));
    addCopyTask(
        [names](const TagValueTable::Content& content) { ledgerine::copyTags(tagEditors(content), names); });
}

// MARK: - Export

void PhotoEditingViewController::exportSidecarFile(const std::string& fileType) {
    if (!m_metadataFile) return;
    // Taken before the panel opens, so a request applied while the user is choosing a folder does
    // not change which editors are exported.
    auto editors = tagEditors(valueTable()->content());
    auto window = isViewLoaded() ? view()->window() : nullptr;
    if (!window) return;
    auto panel = appkit::OpenPanel::openPanel();
    // The panel picks the one destination folder that the export settings take, so files and
    // multiple choices are turned off.
    panel->setCanChooseDirectories(true);
    panel->setCanChooseFiles(false);
    panel->setAllowsMultipleSelection(false);
    panel->setPrompt(localized("ExportPanelExportButtonTitle"));
    // The handler runs after this method has returned, so it holds the editors and the file type
    // by value, and the panel in order to read its URL. It does not use the controller, so the
    // export does not depend on it still being there.
    panel->beginSheetModal(window, [panel, editors, fileType](appkit::ModalResponse response) {
        auto url = panel->url();
        if (response != appkit::modalResponseOK || !url) return;
        ledgerine::ExportTagValuesTask::Settings settings(editors);
        settings.destinationFolder = url->path();
        settings.fileType = fileType;
        ledgerine::TaskManager::shared().add(make<ledgerine::ExportTagValuesTask>(settings));
    });
}

// MARK: - Sheets

void PhotoEditingViewController::showTagSelectPanel(const Ref<foundation::Object>&) {
    // Opens with the filter last confirmed in this sheet. Its key is separate from the one
    // showTagFilterPanel uses, so selecting by tag does not alter the stored table filter.
    auto defaults = quillet::standardUserDefaults();
    auto& key = quillet::UserDefaultsKeys::lastTagSelection();
    auto sheet = make<TagFilterOptionsWindowController>();
    sheet->setTagFilter(defaults.get(key));
    // Weak, so that an open sheet does not keep the controller alive. The sheet's controller is
    // captured strongly, because the completion still reads the filter from it after the sheet has
    // ended.
    auto weak = weakSelf<PhotoEditingViewController>();
    beginSheet(*this, sheet, [weak, sheet](appkit::ModalResponse response) {
        auto self = weak.lock();
        if (!self || response != appkit::modalResponseOK) return;
        auto filter = sheet->tagFilter();
        quillet::standardUserDefaults().set(quillet::UserDefaultsKeys::lastTagSelection(), filter);
        auto content = self->valueTable()->content();
        ledgerine::TagValueTableFilter::Matcher matcher(filter);
        foundation::IndexSet rows;
        // Section headings have no row value and are passed over. With a heading at row 0 and
        // matching values at rows 1 and 3, the set becomes 1 and 3.
        for (std::size_t row = 0; row < content.entries.size(); ++row) {
            auto* rowValue = content.entries[row].rowValue();
            if (rowValue && matcher.accepts(*rowValue)) rows.insert(row);
        }
        // The rows replace the current selection. If nothing matches, the empty set clears it.
        auto request = self->valueTable()->request();
        request.selectedRows = rows;
        self->valueTable()->apply(request);
        // scrollToContent reads the table view's selection, which follows the request through the
        // did-reload notification. Run at once, it could still find the old rows. The controller
        // may go away during the wait, so it is locked again.
        foundation::RunLoop::main().asyncAfter(0.3, [weak] {
            if (auto self = weak.lock()) {
                self->focusContent();
                self->scrollToContent();
            }
        });
    });
}

void PhotoEditingViewController::showTagFilterPanel(const Ref<foundation::Object>&) {
    auto defaults = quillet::standardUserDefaults();
    auto sheet = make<TagFilterOptionsWindowController>();
    sheet->setTagFilter(defaults.get(quillet::UserDefaultsKeys::lastTagFilter()));
    auto weak = weakSelf<PhotoEditingViewController>();
    beginSheet(*this, sheet, [weak, sheet](appkit::ModalResponse response) {
        auto self = weak.lock();
        if (!self || response != appkit::modalResponseOK) return;
        // Only a confirmed filter is stored and applied. Starting from the latest request keeps
        // its editors and selection while the filter changes; the rows themselves change when the
        // table reports its reload.
        auto filter = sheet->tagFilter();
        quillet::standardUserDefaults().set(quillet::UserDefaultsKeys::lastTagFilter(), filter);
        auto request = self->valueTable()->request();
        request.filter = filter;
        self->valueTable()->apply(request);
        if (auto window = self->view()->window()) window->makeFirstResponder(self->valueTableView.get());
    });
}

// Nothing is read back from this sheet: OK just returns the keyboard focus to the table, and the
// table's request is left as it is.
void PhotoEditingViewController::showTagManagePanel(const Ref<foundation::Object>&) {
    auto sheet = make<TagManageOptionsWindowController>();
    sheet->setTagSetDomain(ledgerine::TagSetManager::Domain::images);
    auto weak = weakSelf<PhotoEditingViewController>();
    beginSheet(*this, sheet, [weak, sheet](appkit::ModalResponse response) {
        auto self = weak.lock();
        if (!self || response != appkit::modalResponseOK) return;
        if (auto window = self->view()->window()) window->makeFirstResponder(self->valueTableView.get());
    });
}

// MARK: - Help

void PhotoEditingViewController::showHelp(const Ref<foundation::Object>&) {
    // Alerts have to be shown on the main thread. Capturing plain this relies on the call
    // finishing before it returns.
    quillet::safeSyncInMain([this] { presentHelpAlert(); });
}

// Does nothing until the view is loaded and in a window, as the alert needs a window to attach to.
// Testing isViewLoaded first avoids loading the view just to ask.
void PhotoEditingViewController::presentHelpAlert() {
    auto window = isViewLoaded() ? view()->window() : nullptr;
    if (!window) return;
    auto alert = make<appkit::Alert>();
    alert->setMessageText(localized("HowToEditMetadataInExtensionAlertMessageText"));
    alert->setInformativeText(localized("HowToEditMetadataInExtensionAlertInformativeText"));
    alert->addButton(localized("HowToEditMetadataInExtensionAlertOKButton"));
    alert->beginSheetModal(window);
}

} // namespace velloran
