#pragma once

#include <VelloranForPhotos/editors/GenericEditionViewController.h>

#include <ledgerine/Forward.h>

#include <quillet/Forward.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>
#include <appkit/OutlineViewDataSource.h>
#include <appkit/TextField.h>

#include <optional>
#include <string>
#include <vector>

namespace velloran {

// The editor of string tags held in sequence (keyword lists): the list as the tokens of one token field,
// beside a one-column outline of the shared keyword tree from which the selected keywords are appended.
// The tag's converter turns the stored string into the list and back.
//
// In the field the keywords are joined by ",", so a keyword's own comma is written "\," (and a backslash
// that would read as one doubled), as the list form of the tag's string does: "Smith, John" stays one
// keyword. Parts are otherwise kept as typed; empty ones are dropped.
//
// The outline only picks: it writes no selection anywhere, takes no drags, and while observations run
// it follows the tree; the tokens in the field are never changed by it.
class KeywordEditionViewController : public GenericEditionViewController,
                                     public appkit::OutlineViewDataSource,
                                     public appkit::OutlineViewDelegate,
                                     public appkit::TextFieldDelegate {
    VL_OBJECT(KeywordEditionViewController, GenericEditionViewController)
public:
    static void registerOutlets(appkit::OutletTable& table);

    const foundation::Ref<appkit::StackView>& layoutStackView() const {
        return m_layoutStackView.ifConnected();
    }
    const foundation::Ref<appkit::TokenField>& valueTokenField() const {
        return m_valueTokenField.ifConnected();
    }
    const foundation::Ref<appkit::OutlineView>& keywordsOutlineView() const {
        return m_keywordsOutlineView.ifConnected();
    }
    const foundation::Ref<appkit::Button>& keywordsAddButton() const {
        return m_keywordsAddButton.ifConnected();
    }
    const tagwright::TagItem* tagItem() const { return m_tagItem; }

    void setupComponents() override;
    void resetComponents() override;
    void focusComponents() override;
    void setShouldShrinkContent(bool shrink) override;
    void startObservations() override;
    void stopObservations() override;

    // The converter's list for a stored string; none without a tag or when it gives no list of strings.
    virtual std::optional<std::vector<std::string>> keywordsFromString(const std::string& value) const;
    // The converter's stored string for a list; none without a tag.
    virtual std::optional<std::string> stringFromKeywords(const std::vector<std::string>& keywords) const;
    virtual void keywordManagerDidChangeItems(const foundation::Notification& note);
    virtual void keywordItemDidChangeChildren(const foundation::Notification& note);
    virtual const foundation::Ref<quillet::NoteSubscriber>& keywordManagerDidChangeItemsSubscriber();
    virtual const foundation::Ref<quillet::NoteSubscriber>& keywordItemDidChangeChildrenSubscriber();
    virtual const foundation::Ref<quillet::NoteSubscriber>& keywordItemDidChangeInfoSubcriber();
    virtual bool canAddKeywords() const;
    // Appends the selected keywords, in row order, to the field.
    virtual void addKeyword(const foundation::Ref<foundation::Object>& sender);

    int numberOfChildrenOfItem(appkit::OutlineView& outline, const appkit::OutlineItem& item) override;
    appkit::OutlineItem child(appkit::OutlineView& outline, int index,
                              const appkit::OutlineItem& ofItem) override;
    bool isItemExpandable(appkit::OutlineView& outline, const appkit::OutlineItem& item) override;
    foundation::Ref<appkit::View> viewFor(appkit::OutlineView& outline,
                                          const foundation::Ref<appkit::TableColumn>& column,
                                          const appkit::OutlineItem& item) override;
    bool isGroupItem(appkit::OutlineView& outline, const appkit::OutlineItem& item) override;
    bool shouldShowOutlineCellForItem(appkit::OutlineView& outline, const appkit::OutlineItem& item) override;
    bool selectionShouldChange(appkit::OutlineView& outline) override;
    bool shouldSelectItem(appkit::OutlineView& outline, const appkit::OutlineItem& item) override;
    bool shouldExpandItem(appkit::OutlineView& outline, const appkit::OutlineItem& item) override;
    bool shouldCollapseItem(appkit::OutlineView& outline, const appkit::OutlineItem& item) override;
    void outlineViewSelectionDidChange(const foundation::Notification& notification) override;
    foundation::Ref<appkit::View> makeNameTableCellView(const foundation::Ref<ledgerine::KeywordItem>& item);

    void controlTextDidChange(appkit::TextField& field) override;

protected:
    explicit KeywordEditionViewController(const EditorClass& editorClass);
    static void registerActions(foundation::ActionTable& table);
    void loadTagValueSet(const ledgerine::ValueSet* valueSet) override;
    void loadPresetRowValue(const ledgerine::PresetEditionTableRowValue* rowValue) override;
    std::optional<std::string> editedStringValue() const override;

private:
    // The field's text for a list: each keyword escaped, joined by ",".
    static std::string fieldText(const std::vector<std::string>& keywords);
    void setEditable(bool editable);
    void updateAddButton();

    appkit::Outlet<appkit::StackView> m_layoutStackView;
    appkit::Outlet<appkit::TokenField> m_valueTokenField;
    appkit::Outlet<appkit::OutlineView> m_keywordsOutlineView;
    appkit::Outlet<appkit::Button> m_keywordsAddButton;
    const tagwright::TagItem* m_tagItem{nullptr};
    foundation::Ref<quillet::NoteSubscriber> m_keywordManagerDidChangeItemsSubscriber;
    foundation::Ref<quillet::NoteSubscriber> m_keywordItemDidChangeChildrenSubscriber;
    foundation::Ref<quillet::NoteSubscriber> m_keywordItemDidChangeInfoSubcriber;
};

} // namespace velloran
