#pragma once

#include <VelloranForPhotos/kit/TouchBarWindowController.h>

#include <ledgerine/values/TagSyncPair.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>
#include <appkit/PasteboardItem.h>
#include <appkit/TableViewDataSource.h>
#include <appkit/TableViewDelegate.h>

#include <optional>
#include <vector>

namespace velloran {

// The sheet that composes an ordered list of tag value sync pairs. The source and the destination of
// the next pair are each chosen in a tag name picker opened on top; adding the pair appends it and
// clears both. Pairs are deleted with the delete action, the Delete key or a row's ellipsis menu, and
// reordered by dragging. The sheet ends with response 1 only with at least one pair; the host reads
// tagCopies().
//
// After a reorder the selection follows the moved pairs, and a deletion clears it, so that the next
// Delete removes what the user sees selected. Menu items are validated by the predicates of their own
// actions.
class TagValueSyncWindowController : public TouchBarWindowController,
                                     public appkit::TableViewDataSource,
                                     public appkit::TableViewDelegate {
    VL_OBJECT(TagValueSyncWindowController, TouchBarWindowController)
public:
    static constexpr const char* defaultNibName = "TagValueSyncWindow";
    static const appkit::PasteboardType& pairsTableViewRowPBType();
    static void registerOutlets(appkit::OutletTable& table);

    const std::vector<ledgerine::TagSyncPair>& tagCopies() const { return m_tagCopies; }
    // An equal list changes nothing.
    void setTagCopies(std::vector<ledgerine::TagSyncPair> pairs);
    const std::optional<tagwright::TagName>& tagSource() const { return m_tagSource; }
    const std::optional<tagwright::TagName>& tagDest() const { return m_tagDest; }
    // Removes one pair (the ellipsis menu of its row).
    void deletePair(std::size_t index);

    bool canResetFilter() const { return true; }
    bool canCancelSheet() const { return true; }
    bool canValidateSheet() const { return !m_tagCopies.empty(); }
    bool canSearchTagSource() const { return true; }
    bool canSearchTagDest() const { return true; }
    bool canAddPair() const { return m_tagSource && m_tagDest; }
    bool canDeletePairs() const;

    void resetFilter(const foundation::Ref<foundation::Object>& sender);
    void cancelSheet(const foundation::Ref<foundation::Object>& sender);
    void validateSheet(const foundation::Ref<foundation::Object>& sender);
    void searchTagSource(const foundation::Ref<foundation::Object>& sender);
    void searchTagDest(const foundation::Ref<foundation::Object>& sender);
    void addPair(const foundation::Ref<foundation::Object>& sender);
    void deletePairs(const foundation::Ref<foundation::Object>& sender);
    void moveUp(const foundation::Ref<foundation::Object>& sender);
    void moveDown(const foundation::Ref<foundation::Object>& sender);
    void deleteBackward(const foundation::Ref<foundation::Object>& sender);

    void keyDown(const appkit::Event& event) override;

    int numberOfRows(appkit::TableView& table) override;
    foundation::Ref<appkit::View>
    viewFor(appkit::TableView& table, const foundation::Ref<appkit::TableColumn>& column, int row) override;
    foundation::Ref<appkit::TableRowView> rowViewForRow(appkit::TableView& table, int row) override;
    bool writeRowsWith(appkit::TableView& table, const foundation::IndexSet& rows,
                       appkit::Pasteboard& pasteboard) override;
    appkit::DragOperation validateDrop(appkit::TableView& table, appkit::DraggingInfo& info, int row,
                                       appkit::TableViewDropOperation operation) override;
    bool acceptDrop(appkit::TableView& table, appkit::DraggingInfo& info, int row,
                    appkit::TableViewDropOperation operation) override;

protected:
    TagValueSyncWindowController() : TouchBarWindowController(defaultNibName) {}
    static void registerActions(foundation::ActionTable& table);
    void windowDidLoad() override;

    virtual void setupComponents();
    virtual void setupTouchBar();
    virtual void reloadComponents();
    virtual void startObservations() {}
    virtual void stopObservations() {}

private:
    enum class Target { source, destination };
    void pickSyncTagName(Target target);
    void removePairs(const foundation::IndexSet& rows);
    void reloadTable();

    appkit::Outlet<appkit::TableView> m_valueTableView;
    appkit::Outlet<appkit::TextField> m_tagSourceTextField;
    appkit::Outlet<appkit::TextField> m_tagDestTextField;
    appkit::Outlet<appkit::Button> m_addTagPairButton;
    appkit::Outlet<appkit::Button> m_cancelButton;
    appkit::Outlet<appkit::Button> m_validateButton;
    std::vector<ledgerine::TagSyncPair> m_tagCopies;
    std::optional<tagwright::TagName> m_tagSource;
    std::optional<tagwright::TagName> m_tagDest;
};

} // namespace velloran
