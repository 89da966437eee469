/*
 * Declares a text cell for the number of a keyword's synonyms, built on the general file text
 * cell. One observation object owns the subscriber and is driven by the start and stop hooks,
 * while reloadComponentValue writes the number.
 */
#pragma once

#include <VelloranForPhotos/editors/keywords/KeywordCellSupport.h>
#include <VelloranForPhotos/kit/FileTextTableCellView.h>

namespace velloran {

// Shows how many synonyms the keyword has; it follows its keyword's changes.
class KeywordSynonymsTableCellView : public FileTextTableCellView {
    VL_OBJECT(KeywordSynonymsTableCellView, FileTextTableCellView)
public:
    static std::string columnIdentifier() { return "KeywordSynonymsTableColumn"; }
    static std::string defaultIdentifier() { return "KeywordSynonymsTableCellView"; }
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
    KeywordSynonymsTableCellView() = default;
    explicit KeywordSynonymsTableCellView(const graphics::Rect& frame) : FileTextTableCellView(frame) {}
    // The observation stops before the base class is torn down, so no change notice reaches a
    // half-dismantled cell.
    void deinit() override {
        m_observation.stop();
        FileTextTableCellView::deinit();
    }

private:
    KeywordInfoObservation m_observation;
};

} // namespace velloran
