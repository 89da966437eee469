#pragma once

#include <VelloranForPhotos/kit/FileItemTableCellView.h>

#include <ledgerine/keywords/KeywordItem.h>

#include <quillet/NoteSubscriber.h>

#include <any>

namespace velloran {

// The keyword a keyword cell shows: its object value when that is a Ledgerine keyword, otherwise none.
inline foundation::Ref<ledgerine::KeywordItem> keywordItemOf(const std::any& value) {
    return FileItemTableCellView::objectValueAs<ledgerine::KeywordItem>(value);
}

// The text cells redraw on their own keyword's info notices, so a rename or a new flag shows in its row
// without the outline reloading it.
class KeywordInfoObservation {
public:
    const foundation::Ref<quillet::NoteSubscriber>& subscriber() {
        if (!m_subscriber) {
            m_subscriber = foundation::make<quillet::NoteSubscriber>();
            m_subscriber->setName(ledgerine::KeywordItem::didChangeInfoNotification);
        }
        return m_subscriber;
    }
    // The cell's keyword (none observes every keyword) until stop().
    template <class Cell> void start(Cell& cell) {
        const auto& observer = subscriber();
        observer->setObject(keywordItemOf(cell.objectValue()));
        observer->template start<Cell>(
            cell.template selfRef<Cell>(),
            [](Cell& self, const foundation::Notification&) { self.reloadComponentValue(); });
    }
    void stop() {
        if (m_subscriber) m_subscriber->stop();
    }

private:
    foundation::Ref<quillet::NoteSubscriber> m_subscriber;
};

} // namespace velloran
