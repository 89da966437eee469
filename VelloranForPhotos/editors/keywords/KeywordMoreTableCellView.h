#pragma once

#include <VelloranForPhotos/kit/FileMoreTableCellView.h>

#include <ledgerine/Forward.h>

namespace velloran {

class KeywordManagerInterfaceController;

// The ellipsis button of a keyword's row. The outline's menu entries reach this cell first through the
// responder chain, so they act on the cell's own keyword rather than on the selected one.
class KeywordMoreTableCellView : public FileMoreTableCellView {
    VL_OBJECT(KeywordMoreTableCellView, FileMoreTableCellView)
public:
    static std::string columnIdentifier() { return "KeywordMoreTableColumn"; }
    static std::string defaultIdentifier() { return "KeywordMoreTableCellView"; }
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

    // The keyword manager window the cell is in; none in any other window.
    virtual foundation::Ref<KeywordManagerInterfaceController> windowController() const;
    virtual foundation::Ref<ledgerine::KeywordItem> keywordItem() const;
    virtual bool canCreateKeyword() const;
    virtual bool canDeleteKeywords() const;
    virtual bool canEditKeyword() const;
    virtual void createKeyword(const foundation::Ref<foundation::Object>& sender);
    virtual void editKeyword(const foundation::Ref<foundation::Object>& sender);
    virtual void deleteKeywords(const foundation::Ref<foundation::Object>& sender);

protected:
    KeywordMoreTableCellView() = default;
    explicit KeywordMoreTableCellView(const graphics::Rect& frame) : FileMoreTableCellView(frame) {}
    static void registerActions(foundation::ActionTable& table);
};

} // namespace velloran
