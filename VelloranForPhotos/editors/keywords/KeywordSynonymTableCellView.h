/*
 * Gives the shared ellipsis cell its own column and view identifiers for the synonym table.
 */
#pragma once

#include <VelloranForPhotos/kit/FileMoreTableCellView.h>

namespace velloran {

// The ellipsis button of a synonym's row in the keyword sheet.
class KeywordSynonymTableCellView : public FileMoreTableCellView {
    VL_OBJECT(KeywordSynonymTableCellView, FileMoreTableCellView)
public:
    // The static forms serve callers that have no cell yet; the overrides below return the same
    // strings through a base class reference, so both stay in step.
    static std::string columnIdentifier() { return "KeywordSynonymTableColumn"; }
    static std::string defaultIdentifier() { return "KeywordSynonymTableCellView"; }
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

protected:
    KeywordSynonymTableCellView() = default;
    explicit KeywordSynonymTableCellView(const graphics::Rect& frame) : FileMoreTableCellView(frame) {}
};

} // namespace velloran
