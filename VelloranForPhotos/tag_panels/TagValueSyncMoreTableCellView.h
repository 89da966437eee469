#pragma once

#include <VelloranForPhotos/kit/FileMoreTableCellView.h>

#include <optional>

namespace velloran {

class TagValueSyncWindowController;

// The ellipsis button of a pair's row. Its menu's delete item reaches this cell before the sheet's
// controller, so it deletes the pair of its own row, not the table's selection.
class TagValueSyncMoreTableCellView : public FileMoreTableCellView {
    VL_OBJECT(TagValueSyncMoreTableCellView, FileMoreTableCellView)
public:
    static std::string columnIdentifier() { return "TagValueSyncMoreTableColumn"; }
    static std::string defaultIdentifier() { return "TagValueSyncMoreTableCellView"; }
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

    foundation::Ref<TagValueSyncWindowController> windowController() const;
    std::optional<std::size_t> index() const;
    bool canDeletePairs() const;
    void deletePairs(const foundation::Ref<foundation::Object>& sender);

protected:
    TagValueSyncMoreTableCellView() = default;
    explicit TagValueSyncMoreTableCellView(const graphics::Rect& frame) : FileMoreTableCellView(frame) {}
    static void registerActions(foundation::ActionTable& table);
};

} // namespace velloran
