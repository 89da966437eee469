/*
 * Declares a text cell that shows one keyword's name. The cell stores no keyword but derives it
 * from its object value at each use, while a member observation, started and stopped through the
 * overrides, watches for changes.
 */
#pragma once

#include <VelloranForPhotos/editors/keywords/KeywordCellSupport.h>
#include <VelloranForPhotos/kit/FileTextTableCellView.h>

namespace velloran {

// The name of a keyword in the keyword outline; it follows its keyword's renames.
class KeywordNameTableCellView : public FileTextTableCellView {
    VL_OBJECT(KeywordNameTableCellView, FileTextTableCellView)
public:
    static std::string columnIdentifier() { return "KeywordNameTableColumn"; }
    static std::string defaultIdentifier() { return "KeywordNameTableCellView"; }
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

    // Can be null, so callers must test the result as reloadComponentValue() does.
    foundation::Ref<ledgerine::KeywordItem> keywordItem() const { return keywordItemOf(objectValue()); }
    virtual const foundation::Ref<quillet::NoteSubscriber>& keywordItemDidChangeInfoSubcriber() {
        return m_observation.subscriber();
    }

    void addComponentsToView() override;
    void startObservations() override { m_observation.start(*this); }
    void stopObservations() override { m_observation.stop(); }
    void reloadComponentValue() override;

protected:
    KeywordNameTableCellView() = default;
    explicit KeywordNameTableCellView(const graphics::Rect& frame) : FileTextTableCellView(frame) {}
    void deinit() override {
        // Stopped before the base class is torn down, so that no change note reaches a partly
        // dismantled cell.
        m_observation.stop();
        FileTextTableCellView::deinit();
    }

private:
    KeywordInfoObservation m_observation;
};

} // namespace velloran
