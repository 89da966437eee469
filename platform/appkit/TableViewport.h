#pragma once

#include <appkit/Forward.h>

namespace foundation {
class ObserverToken;
}

namespace appkit {

class TableView;

// What of a table its clip view shows, and how the table follows it. The table is as wide as its columns
// or as what the clip view shows when that is wider (so that it narrows again with its window), and as
// high as its rows or the clip view; its columns follow a change of the width shown (TableColumnLayout).
// A scroll of the clip view makes the views of the rows that come into sight.
class TableViewport {
public:
    explicit TableViewport(TableView& table) : m_table(table) {}

    // The table moved into another superview (or out of one): the clip view it now has is observed.
    void tableDidMoveToSuperview();
    void stopObserving();

    void updateFrameSize();
    // True when the columns changed width, so that the rows must be measured again.
    bool followShownWidth();
    // Every row's height asked again, with the row at the top of what is shown kept there, as far into it
    // as it was.
    void measureRowHeightsAgain();
    void scrollRowToVisible(int row);

private:
    TableView& m_table;
    Ref<foundation::ObserverToken> m_clipObserver;
    Weak<View> m_observedClip;
};

} // namespace appkit
