#pragma once

#include <VelloranForPhotos/kit/TouchBarWindowController.h>

#include <ledgerine/Forward.h>

#include <quillet/Forward.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>
#include <appkit/PasteboardItem.h>
#include <appkit/TableViewDataSource.h>
#include <appkit/TableViewDelegate.h>
#include <appkit/TextField.h>

#include <string>
#include <vector>

namespace velloran {

// The sheet that edits one keyword: its name, header and person flags, and its synonyms, which are
// added, edited in place, deleted and reordered by dragging. Nothing reaches the keyword until the user
// validates: the sheet then writes every field and ends with response 1; cancelling ends with 0 and
// leaves the keyword as it was. A change of the keyword made elsewhere while the sheet is open reloads
// the fields from it; the sheet's own writes do not.
class KeywordEditItemWindowController : public TouchBarWindowController,
                                        public appkit::TableViewDataSource,
                                        public appkit::TableViewDelegate,
                                        public appkit::TextFieldDelegate {
    VL_OBJECT(KeywordEditItemWindowController, TouchBarWindowController)
public:
    static constexpr const char* defaultNibName = "KeywordEditItemWindow";
    static constexpr const char* synonymValueColumnIdentifier = "KeywordSynonymValueTableColumn";
    // "private.synonymItemTableViewRow", the same in every run.
    static const appkit::PasteboardType& synonymTableViewRowPBType();
    static void registerOutlets(appkit::OutletTable& table);

    const foundation::Ref<ledgerine::KeywordItem>& keywordItem() const { return m_keywordItem; }
    // Loads the keyword into the fields and refreshes the controls.
    void setKeywordItem(foundation::Ref<ledgerine::KeywordItem> item);
    const std::vector<std::string>& synonyms() const { return m_synonyms; }

    virtual void setupComponents();
    virtual void setupTouchBarItems();
    virtual void reloadEditionComponents();
    virtual void reloadKeywordComponents();
    virtual void loadKeywordItemValues();
    virtual void saveKeywordItemValues();
    virtual void keywordDidChangeInfo(const foundation::Notification& note);
    virtual const foundation::Ref<quillet::NoteSubscriber>& keywordDidChangeInfoSubscriber();
    virtual void startObservations();
    virtual void stopObservations();

    bool canCancelEdition() const { return true; }
    bool canValidateEdition() const;
    bool canAddSynonym() const;
    bool canDeleteSynonyms() const;
    void cancelEdition(const foundation::Ref<foundation::Object>& sender);
    void validateEdition(const foundation::Ref<foundation::Object>& sender);
    void addSynonym(const foundation::Ref<foundation::Object>& sender);
    void deleteSynonym(const foundation::Ref<foundation::Object>& sender);

    int numberOfRows(appkit::TableView& table) override;
    std::any objectValueFor(appkit::TableView& table, const foundation::Ref<appkit::TableColumn>& column,
                            int row) override;
    void setObjectValue(appkit::TableView& table, const std::any& value,
                        const foundation::Ref<appkit::TableColumn>& column, int row) override;
    bool writeRowsWith(appkit::TableView& table, const foundation::IndexSet& rows,
                       appkit::Pasteboard& pasteboard) override;
    appkit::DragOperation validateDrop(appkit::TableView& table, appkit::DraggingInfo& info, int row,
                                       appkit::TableViewDropOperation operation) override;
    bool acceptDrop(appkit::TableView& table, appkit::DraggingInfo& info, int row,
                    appkit::TableViewDropOperation operation) override;
    foundation::Ref<appkit::View>
    viewFor(appkit::TableView& table, const foundation::Ref<appkit::TableColumn>& column, int row) override;
    foundation::Ref<appkit::TableRowView> rowViewForRow(appkit::TableView& table, int row) override;
    bool shouldSelectRow(appkit::TableView& table, int row) override { return true; }
    void tableViewSelectionDidChange(const foundation::Notification& notification) override;
    void controlTextDidChange(appkit::TextField& field) override;

protected:
    KeywordEditItemWindowController() : TouchBarWindowController(defaultNibName) {}
    static void registerActions(foundation::ActionTable& table);
    void deinit() override;
    void windowDidLoad() override;

private:
    appkit::Outlet<appkit::TextField> m_valueTextField;
    appkit::Outlet<appkit::Button> m_isHeaderButton;
    appkit::Outlet<appkit::Button> m_isPersonButton;
    appkit::Outlet<appkit::TextField> m_synonymTextField;
    appkit::Outlet<appkit::Button> m_synonymAddButton;
    appkit::Outlet<appkit::TableView> m_synonymTableView;
    appkit::Outlet<appkit::Button> m_cancelButton;
    appkit::Outlet<appkit::Button> m_validateButton;
    foundation::Ref<ledgerine::KeywordItem> m_keywordItem;
    std::vector<std::string> m_synonyms;
    foundation::Ref<quillet::NoteSubscriber> m_keywordDidChangeInfoSubscriber;
    // Set while the sheet writes the keyword, whose notices would otherwise reload the fields it reads.
    bool m_isSaving{false};
};

} // namespace velloran
