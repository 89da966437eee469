#pragma once

#include <VelloranForPhotos/editors/keywords/KeywordCellSupport.h>
#include <VelloranForPhotos/kit/FileTextTableCellView.h>

#include <array>
#include <string>
#include <string_view>

namespace velloran {

// The keyword outline's header, person and synonyms cells: one text cell that shows one fact of its
// keyword by its column's rule and follows its keyword's changes. Interface files and hosts name each
// column's cell by the column's own class name (KeywordHeaderTableCellView, …), under which it is
// registered.
class KeywordInfoTableCellView : public FileTextTableCellView {
    VL_OBJECT(KeywordInfoTableCellView, FileTextTableCellView)
public:
    struct Column {
        std::string_view className;
        std::string_view columnIdentifier;
        std::string_view defaultIdentifier;
        // What the cell shows for its keyword, none when its object is no keyword.
        std::string (*text)(const ledgerine::KeywordItem* item);
    };
    // Whether the keyword is a header (a keyword that only groups others).
    static const Column header;
    // Whether the keyword names a person.
    static const Column person;
    // How many synonyms the keyword has.
    static const Column synonyms;
    static const std::array<const Column*, 3>& columns();

    const Column& column() const { return *m_column; }
    std::string classColumnIdentifier() const override { return std::string(m_column->columnIdentifier); }
    std::string classDefaultIdentifier() const override { return std::string(m_column->defaultIdentifier); }

    virtual const foundation::Ref<quillet::NoteSubscriber>& keywordItemDidChangeInfoSubcriber() {
        return m_observation.subscriber();
    }

    void startObservations() override { m_observation.start(*this); }
    void stopObservations() override { m_observation.stop(); }
    void reloadComponentValue() override;

protected:
    explicit KeywordInfoTableCellView(const Column& column) : m_column(&column) {}
    KeywordInfoTableCellView(const Column& column, const graphics::Rect& frame)
        : FileTextTableCellView(frame), m_column(&column) {}
    void deinit() override {
        m_observation.stop();
        FileTextTableCellView::deinit();
    }

private:
    const Column* m_column;
    KeywordInfoObservation m_observation;
};

} // namespace velloran
