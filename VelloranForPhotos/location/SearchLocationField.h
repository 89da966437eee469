/*
 * Declares a search field that acts as its own target and keeps the state of its latest lookup. A
 * host sets the callbacks, starts a lookup by the field's action or runLocalSearch, and reads the
 * selected item when the selection callback comes. Each callback receives the field itself, so a
 * host need not capture it.
 */
#pragma once

#include <mapkit/LocalSearch.h>

#include <appkit/SearchField.h>

#include <functional>
#include <optional>

namespace velloran {

// A search field that looks its text up in the local search on its own action and selects the first
// place found. Its host sets the callbacks and reads the selected map item.
class SearchLocationField : public appkit::SearchField {
    VL_OBJECT(SearchLocationField, appkit::SearchField)
public:
    using Callback = std::function<void(SearchLocationField&)>;

    bool isProcessing() const { return m_isProcessing; }
    // Stays set after the search has completed, so use isProcessing() to learn whether one is
    // running.
    const foundation::Ref<mapkit::LocalSearch>& localSearch() const { return m_localSearch; }
    const std::optional<mapkit::LocalSearchResponse>& searchResponse() const { return m_searchResponse; }
    const std::optional<mapkit::MapItem>& selectedMapItem() const { return m_selectedMapItem; }
    const Callback& onStateChange() const { return m_onStateChange; }
    void setOnStateChange(Callback callback) { m_onStateChange = std::move(callback); }
    const Callback& onSelectionChange() const { return m_onSelectionChange; }
    void setOnSelectionChange(Callback callback) { m_onSelectionChange = std::move(callback); }

    // Replaces a running lookup; the result arrives later, through the callbacks.
    virtual void runLocalSearch(const std::string& text);
    virtual void searchLocation(const foundation::Ref<foundation::Object>& sender);

    void awakeFromNib() override;

protected:
    SearchLocationField() = default;
    explicit SearchLocationField(const graphics::Rect& frame)
        : appkit::SearchField(frame), m_madeInCode(true) {}
    static void registerActions(foundation::ActionTable& table);
    void didInit() override;
    void deinit() override;

private:
    void becomeOwnTarget();
    void finishSearch(const foundation::Ref<mapkit::LocalSearch>& search,
                      std::optional<mapkit::LocalSearchResponse> response);

    // Tells didInit whether to set the target at once; a field made by the default constructor
    // waits for awakeFromNib.
    bool m_madeInCode{false};
    bool m_isProcessing{false};
    foundation::Ref<mapkit::LocalSearch> m_localSearch;
    std::optional<mapkit::LocalSearchResponse> m_searchResponse;
    std::optional<mapkit::MapItem> m_selectedMapItem;
    Callback m_onStateChange;
    Callback m_onSelectionChange;
};

} // namespace velloran
