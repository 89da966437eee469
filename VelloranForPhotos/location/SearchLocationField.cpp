/*
 * Looks up the field's own text and reports to its host through two callbacks. The field is its
 * own target, so its action leads through searchLocation to runLocalSearch, and the answer to
 * finishSearch. m_localSearch names the search started last and decides whether an answer still
 * counts.
 */
#include <VelloranForPhotos/location/SearchLocationField.h>

#include <quillet/StringHelpers.h>

#include <foundation/ActionTable.h>

namespace velloran {

void SearchLocationField::registerActions(foundation::ActionTable& table) {
    // The name must match the selector set in becomeOwnTarget.
    table.add<SearchLocationField>("searchLocation:", &SearchLocationField::searchLocation);
}

void SearchLocationField::didInit() {
    appkit::SearchField::didInit();
    if (m_madeInCode) becomeOwnTarget();
}

void SearchLocationField::awakeFromNib() {
    appkit::SearchField::awakeFromNib();
    // Interface files make their connections before this call, so the target set here replaces one
    // set there.
    becomeOwnTarget();
}

void SearchLocationField::deinit() {
    if (m_localSearch) m_localSearch->cancel();
    appkit::SearchField::deinit();
}

void SearchLocationField::becomeOwnTarget() {
    setTarget(selfRef());
    setAction(foundation::Selector("searchLocation:"));
}

void SearchLocationField::searchLocation(const foundation::Ref<foundation::Object>&) {
    runLocalSearch(stringValue());
}

void SearchLocationField::runLocalSearch(const std::string& text) {
    // The member is emptied before the cancel, so a completion of the old search no longer matches
    // it.
    if (auto running = std::exchange(m_localSearch, nullptr)) running->cancel();
    m_isProcessing = false;
    if (m_onStateChange) m_onStateChange(*this);
    auto query = quillet::nonBlank(text);
    // Blank text only stops the running search; the last response and selection stay.
    if (!query) return;
    mapkit::LocalSearchRequest request;
    request.naturalLanguageQuery = *query;
    auto search = foundation::make<mapkit::LocalSearch>(request);
    m_localSearch = search;
    m_isProcessing = true;
    if (m_onStateChange) m_onStateChange(*this);
    auto weak = weakSelf<SearchLocationField>();
    // The handler belongs to the search, so a strong reference here would make the search keep
    // itself alive.
    std::weak_ptr<mapkit::LocalSearch> weakSearch = search;
    search->start([weak, weakSearch](std::optional<mapkit::LocalSearchResponse> response,
                                     std::optional<foundation::Error>) {
        if (auto self = weak.lock()) self->finishSearch(weakSearch.lock(), std::move(response));
    });
}

void SearchLocationField::finishSearch(const foundation::Ref<mapkit::LocalSearch>& search,
                                       std::optional<mapkit::LocalSearchResponse> response) {
    // A cancelled search still completes; only the one started last may change the field.
    if (!search || search != m_localSearch) return;
    m_isProcessing = false;
    m_searchResponse = std::move(response);
    if (m_onStateChange) m_onStateChange(*this);
    // A failed or empty answer clears the selection, and the host is told of that too. The state
    // callback above still saw the old selection.
    m_selectedMapItem.reset();
    if (m_searchResponse && !m_searchResponse->mapItems.empty())
        m_selectedMapItem = m_searchResponse->mapItems.front();
    if (m_onSelectionChange) m_onSelectionChange(*this);
}

} // namespace velloran
