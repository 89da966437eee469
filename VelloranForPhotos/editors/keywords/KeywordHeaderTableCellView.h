/*
 * Puts one keyword's header flag into an outline column as text. The cell hands its start and stop
 * calls to an observation member, which also supplies the subscriber, and the reload writes the
 * text.
 */
#pragma once

#include <VelloranForPhotos/editors/keywords/KeywordCellSupport.h>
#include <VelloranForPhotos/kit/FileTextTableCellView.h>

namespace velloran {

// Shows whether the keyword is a header (a keyword that only groups others); it follows its keyword's
// changes.
class KeywordHeaderTableCellView : public FileTextTableCellView {
    VL_OBJECT(KeywordHeaderTableCellView, FileTextTableCellView)
public:
    // Static, so a column or cell can be looked up without an instance; the virtual pair below
    // returns the same strings.
    static std::string columnIdentifier() { return "KeywordHeaderTableColumn"; }
    static std::string defaultIdentifier() { return "KeywordHeaderTableCellView"; }
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

    virtual const foundation::Ref<quillet::NoteSubscriber>& keywordItemDidChangeInfoSubcriber() {
        return m_observation.subscriber();
    }

    void startObservations() override { m_observation.start(*this); }
    void stopObservations() override { m_observation.stop(); }
    void reloadComponentValue() override;

protected:
    KeywordHeaderTableCellView() = default;
    explicit KeywordHeaderTableCellView(const graphics::Rect& frame) : FileTextTableCellView(frame) {}
    void deinit() override {
        // Stopped before the base teardown, so a cell released without a stopObservations call
        // does not stay subscribed.
        m_observation.stop();
        FileTextTableCellView::deinit();
    }

private:
    KeywordInfoObservation m_observation;
};

} // namespace velloran
