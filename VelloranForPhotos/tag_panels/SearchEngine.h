#pragma once

#include <VelloranForPhotos/kit/StringSearch.h>

#include <foundation/Dispatch.h>
#include <foundation/Object.h>
#include <foundation/OperationQueue.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velloran {

// A word search over a catalogue, run on a serial background queue of its own and published on the
// main thread. Each sheet that lists tags or streams owns one.
//
// A request cancels every search that has not started; one that is running goes on and publishes its
// result, so results arrive in the order the searches were started. The engine stays in the searching
// state until the last search requested has published: a result published while a newer search is still
// queued or running leaves isSearching() true, so a progress indicator keeps spinning until the list
// shown is the one for the text in the field.
//
// The worker reads nothing of the engine: it gets the words, the filter (called on the worker thread)
// and the catalogue, and hands its result to the main thread with a synchronous dispatch, so the worker
// waits for the main thread and never the reverse. A search whose engine is gone publishes nothing.
//
// The template declares no class name of its own (each instantiation would carry the same one); the
// engines that derive from it do.
template <class Element> class SearchEngine : public foundation::Object {
public:
    using Catalogue = std::function<std::vector<Element>()>;
    using Filter = std::function<bool(const Element&)>;
    using Matcher = std::function<bool(const Element&, std::span<const std::string> words)>;
    using Callback = std::function<void()>;

    // Main thread only.
    bool isSearching() const { return m_isSearching; }
    // Each replaces the callback stored before.
    void registerOnStateChange(Callback callback) { m_onStateChange = std::move(callback); }
    void registerOnTagItemChange(Callback callback) { m_onResultChange = std::move(callback); }

protected:
    SearchEngine(Catalogue catalogue, Matcher matcher)
        : m_catalogue(std::move(catalogue)), m_matcher(std::move(matcher)) {
        m_queue = foundation::make<foundation::OperationQueue>();
        m_queue->setName("velloran.search");
        m_queue->setMaxConcurrentOperationCount(1);
        m_queue->setQualityOfService(foundation::QualityOfService::userInteractive);
    }

    void deinit() override {
        m_queue->cancelAllOperations();
        foundation::Object::deinit();
    }

    const std::vector<Element>& results() const { return m_results; }

    enum class SkipEqualText { always, unlessFiltered };

    void reload(const std::string& search, Filter filter, SkipEqualText skip) {
        bool mayBeSkipped = skip == SkipEqualText::always || !filter;
        if (mayBeSkipped && m_searchString && *m_searchString == search) return;
        m_queue->cancelAllOperations();
        m_searchString = search;
        m_isSearching = true;
        auto request = ++m_lastRequest;
        if (m_onStateChange) m_onStateChange();

        foundation::Weak<SearchEngine> weak = this->template weakSelf<SearchEngine>();
        m_queue->addOperation([weak, request, words = searchWords(search), filter = std::move(filter),
                               catalogue = m_catalogue, matcher = m_matcher] {
            std::vector<Element> found;
            for (auto& element : catalogue()) {
                if (!words.empty() && !matcher(element, words)) continue;
                if (filter && !filter(element)) continue;
                found.push_back(std::move(element));
            }
            foundation::DispatchQueue::main()->sync([&] {
                if (auto self = weak.lock()) self->publish(request, std::move(found));
            });
        });
    }

private:
    void publish(std::uint64_t request, std::vector<Element> found) {
        m_isSearching = request != m_lastRequest;
        if (m_onStateChange) m_onStateChange();
        m_results = std::move(found);
        if (m_onResultChange) m_onResultChange();
    }

    Catalogue m_catalogue;
    Matcher m_matcher;
    std::vector<Element> m_results;
    bool m_isSearching{false};
    std::optional<std::string> m_searchString;
    Callback m_onStateChange;
    Callback m_onResultChange;
    foundation::Ref<foundation::OperationQueue> m_queue;
    std::uint64_t m_lastRequest{0};
};

} // namespace velloran
