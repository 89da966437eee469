#pragma once

#include <VelloranForPhotos/kit/TouchBarWindowController.h>

#include <ledgerine/tagsets/TagSetManager.h>

#include <quillet/Forward.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>
#include <appkit/PasteboardItem.h>
#include <appkit/TableViewDataSource.h>
#include <appkit/TableViewDelegate.h>
#include <appkit/TextField.h>

#include <foundation/Forward.h>

#include <string>

namespace velloran {

class TagItemSearchEngine;

// The sheet that arranges the tag set of one domain: the searchable catalogue on one side, the set's
// entries on the other. Tags and named sections are inserted at the selected entry, entries deleted,
// moved up and down, dragged, renamed in place (sections), the default set restored, and the set
// imported from or exported to a tag set file. Every change goes straight to the shared manager and is
// committed at once; the tables follow the manager's edit notification, whoever made the edit. Closing
// always ends the sheet with response 1.
//
// A failed commit is left to the manager, which logs it: the sheet goes on showing what the manager
// holds. Drops are read against the table they came from and the rows it showed, so a drop from another
// sheet, another run or rows since replaced is refused.
class TagManageOptionsWindowController : public TouchBarWindowController,
                                         public appkit::TableViewDataSource,
                                         public appkit::TableViewDelegate,
                                         public appkit::TextFieldDelegate {
    VL_OBJECT(TagManageOptionsWindowController, TouchBarWindowController)
public:
    using Domain = ledgerine::TagSetManager::Domain;
    static constexpr const char* defaultNibName = "TagManageOptionsWindow";
    static const appkit::PasteboardType& availableTagTableViewRowPBType();
    static const appkit::PasteboardType& displayedEntryTableViewRowPBType();
    static void registerOutlets(appkit::OutletTable& table);

    Domain selectedDomain() const { return m_selectedDomain; }
    void setTagSetDomain(Domain domain);
    const foundation::Ref<TagItemSearchEngine>& searchEngine() const { return m_searchEngine; }

    bool canInsertSelectedTags() const;
    bool canInsertSection() const;
    bool canInsertSelectedKeys() const { return canDeleteSelectedEntries(); }
    bool canDeleteSelectedEntries() const;
    bool canEditTagSetEntries() const { return true; }
    bool canRestoreTagSet() const { return true; }
    bool canImportTagSetFile() const { return true; }
    bool canExportTagSetFile() const { return true; }
    bool canChangeSectionValue() const { return true; }
    bool canCloseSheet() const { return true; }

    void insertSelectedTags(const foundation::Ref<foundation::Object>& sender);
    void insertNewSection(const foundation::Ref<foundation::Object>& sender);
    void deleteSelectedEntries(const foundation::Ref<foundation::Object>& sender);
    void moveUpSelectedEntry(const foundation::Ref<foundation::Object>& sender);
    void moveDownSelectedEntry(const foundation::Ref<foundation::Object>& sender);
    void restoreTagSet(const foundation::Ref<foundation::Object>& sender);
    void searchTagName(const foundation::Ref<foundation::Object>& sender);
    void importTagSetFile(const foundation::Ref<foundation::Object>& sender);
    void exportTagSetFile(const foundation::Ref<foundation::Object>& sender);
    void closeSheet(const foundation::Ref<foundation::Object>& sender);
    void changeSectionValue(const foundation::Ref<foundation::Object>& sender);
    void deleteBackward(const foundation::Ref<foundation::Object>& sender);

    void keyDown(const appkit::Event& event) override;

    int numberOfRows(appkit::TableView& table) override;
    std::any objectValueFor(appkit::TableView& table, const foundation::Ref<appkit::TableColumn>& column,
                            int row) override;
    void setObjectValue(appkit::TableView& table, const std::any& value,
                        const foundation::Ref<appkit::TableColumn>& column, int row) override;
    void tableViewSelectionDidChange(const foundation::Notification& notification) override;
    bool shouldEdit(appkit::TableView& table, const foundation::Ref<appkit::TableColumn>& column,
                    int row) override;
    void willDisplayCell(appkit::TableView& table, const foundation::Ref<appkit::TableCell>& cell,
                         const foundation::Ref<appkit::TableColumn>& column, int row) override;
    bool writeRowsWith(appkit::TableView& table, const foundation::IndexSet& rows,
                       appkit::Pasteboard& pasteboard) override;
    appkit::DragOperation validateDrop(appkit::TableView& table, appkit::DraggingInfo& info, int row,
                                       appkit::TableViewDropOperation operation) override;
    bool acceptDrop(appkit::TableView& table, appkit::DraggingInfo& info, int row,
                    appkit::TableViewDropOperation operation) override;
    void controlTextDidChange(appkit::TextField& field) override;

protected:
    TagManageOptionsWindowController() : TouchBarWindowController(defaultNibName) {}
    static void registerActions(foundation::ActionTable& table);
    void didInit() override;
    void deinit() override;
    void windowDidLoad() override;

    virtual void setupComponents();
    virtual void setupTouchBar();
    virtual void reloadButtons();
    virtual void exportTagSetToURL(const foundation::URL& url);
    const foundation::Ref<quillet::NoteSubscriber>& tagSetDidEditEntriesSubscriber();

private:
    struct AlertKeys {
        const char* messageText;
        const char* informativeText;
        const char* okButton;
    };
    ledgerine::TagSet tagSet() const;
    ledgerine::TagSetManager& manager() const;
    void commit();
    std::size_t insertionIndex() const;
    ledgerine::TagSet importTagSetFromURL(const ledgerine::TagSet& current, const foundation::URL& url);
    void showTagSetFileError(const foundation::Error& error, const foundation::Ref<appkit::Window>& window,
                             const AlertKeys& keys);
    void reloadTables();

    appkit::Outlet<appkit::TableView> m_displayedEntriesTableView;
    appkit::Outlet<appkit::TableView> m_availableTagsTableView;
    appkit::Outlet<appkit::SearchField> m_tagsSearchField;
    appkit::Outlet<appkit::TextField> m_sectionTextField;
    appkit::Outlet<appkit::Button> m_insertTagsButton;
    appkit::Outlet<appkit::Button> m_insertSectionButton;
    appkit::Outlet<appkit::Button> m_deleteEntriesButton;
    foundation::Ref<TagItemSearchEngine> m_searchEngine;
    Domain m_selectedDomain{ledgerine::TagSetManager::allDomains.front()};
    foundation::Ref<quillet::NoteSubscriber> m_tagSetDidEditEntriesSubscriber;
};

} // namespace velloran
