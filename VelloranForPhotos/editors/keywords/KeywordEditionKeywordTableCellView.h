#pragma once

#include <VelloranForPhotos/editors/keywords/KeywordCellSupport.h>
#include <VelloranForPhotos/kit/FileTextTableCellView.h>

namespace velloran {

// A keyword's name in the keyword list editor's outline. It does not follow its keyword: the editor
// reloads the column when a keyword changes.
class KeywordEditionKeywordTableCellView : public FileTextTableCellView {
    VL_OBJECT(KeywordEditionKeywordTableCellView, FileTextTableCellView)
public:
    static std::string columnIdentifier() { return "KeywordEditionKeywordTableColumn"; }
    static std::string defaultIdentifier() { return "KeywordEditionKeywordTableCellView"; }
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

    foundation::Ref<ledgerine::KeywordItem> keywordItem() const { return keywordItemOf(objectValue()); }

    void addComponentsToView() override;
    void reloadComponentValue() override;

protected:
    KeywordEditionKeywordTableCellView() = default;
    explicit KeywordEditionKeywordTableCellView(const graphics::Rect& frame) : FileTextTableCellView(frame) {}
};

} // namespace velloran
