/*
 * Declares a text cell for a keyword's person state, built on the general file text cell. The
 * start and stop hooks pass straight to one observation object, which owns the subscriber, and
 * reloadComponentValue writes the text.
 */
#pragma once

#include <VelloranForPhotos/editors/keywords/KeywordCellSupport.h>
#include <VelloranForPhotos/kit/FileTextTableCellView.h>

namespace velloran {

// Shows whether the keyword names a person; it follows its keyword's changes.
class KeywordPersonTableCellView : public FileTextTableCellView {
    VL_OBJECT(KeywordPersonTableCellView, FileTextTableCellView)
public:
    static std::string columnIdentifier() { return "KeywordPersonTableColumn"; }
    static std::string defaultIdentifier() { return "KeywordPersonTableCellView"; }
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

    // Hands out the observation's own subscriber, so a caller works on the same one that
    // startObservations and stopObservations control.
    virtual const foundation::Ref<quillet::NoteSubscriber>& keywordItemDidChangeInfoSubcriber() {
        return m_observation.subscriber();
    }

    void startObservations() override { m_observation.start(*this); }
    void stopObservations() override { m_observation.stop(); }
    void reloadComponentValue() override;

protected:
    KeywordPersonTableCellView() = default;
    explicit KeywordPersonTableCellView(const graphics::Rect& frame) : FileTextTableCellView(frame) {}
    // Stops the observation before the base class is torn down, so no change notice reaches a
    // half-dismantled cell.
    void deinit() override {
        m_observation.stop();
        FileTextTableCellView::deinit();
    }

private:
    KeywordInfoObservation m_observation;
};

} // namespace velloran
