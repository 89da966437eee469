#pragma once

// Private to the framework: what the geocoder and the local search share with the gazetteer. Not a public
// header.

#include <mapkit/Gazetteer.h>

#include <foundation/Dispatch.h>
#include <foundation/Error.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace mapkit::gazetteer_support {

// The text as the name index holds it: case folded, marks dropped, a few letters that carry their mark
// inside them spelled plainly ("ł" is "l"), and every run of characters that are neither letters nor
// digits made one space, none at the ends.
std::string folded(std::string_view text);
// True when every word of `query` (already folded) starts a word of `name` (already folded).
bool matchesWordStarts(std::string_view name, std::string_view query);

// The country of a two-letter code named in the locale's language ("" when the locale does not know it).
std::string countryName(std::string_view isoCode, const std::string& localeIdentifier);

// The shared gazetteer, or why there is none: the missing list is a fileNotFound whose text tells to run
// scripts/setup, an unreadable one the error the reading gave.
std::shared_ptr<const Gazetteer> sharedGazetteer(std::optional<foundation::Error>& error);
foundation::Error notInstalledError(const std::string& path);

// One completion that runs exactly once, later, on the main queue: with the result of the work or, when it
// is cancelled first, with the cancelled error. Whoever claims it first decides which.
template <class Result>
class PendingCompletion : public std::enable_shared_from_this<PendingCompletion<Result>> {
public:
    using Completion = std::function<void(Result, std::optional<foundation::Error>)>;

    explicit PendingCompletion(Completion completion) : m_completion(std::move(completion)) {}

    bool isFinished() const { return m_claimed.load(); }

    // From any thread.
    void finish(Result result, std::optional<foundation::Error> error) {
        auto self = this->shared_from_this();
        foundation::DispatchQueue::main()->async(
            [self, result = std::move(result), error = std::move(error)]() mutable {
                if (self->m_claimed.exchange(true)) return;
                self->run(std::move(result), std::move(error));
            });
    }

    void cancel(std::string what) {
        if (m_claimed.exchange(true)) return;
        auto self = this->shared_from_this();
        foundation::DispatchQueue::main()->async([self, what = std::move(what)] {
            self->run(Result{}, foundation::Error(foundation::Error::Code::cancelled, what));
        });
    }

private:
    void run(Result result, std::optional<foundation::Error> error) {
        auto completion = std::move(m_completion);
        m_completion = nullptr;
        if (completion) completion(std::move(result), std::move(error));
    }

    Completion m_completion;
    std::atomic<bool> m_claimed{false};
};

// The one running request of a geocoder or a search. Starting one cancels the one it replaces; its work
// runs on a background queue against the gazetteer, its completion later on the main queue.
template <class Result> class SingleRequest {
public:
    using Completion = typename PendingCompletion<Result>::Completion;

    // Without a gazetteer of its own (`usesShared`) it reads the shared one, loaded on first use.
    SingleRequest(bool usesShared, std::shared_ptr<const Gazetteer> gazetteer)
        : m_usesShared(usesShared), m_gazetteer(std::move(gazetteer)) {}

    // `replaced` names the request a newer one cancels, in the cancelled error.
    void start(std::function<Result(const Gazetteer&)> work, Completion completion, std::string replaced) {
        auto pending = std::make_shared<PendingCompletion<Result>>(std::move(completion));
        std::shared_ptr<PendingCompletion<Result>> previous;
        {
            std::lock_guard lock(m_mutex);
            previous = std::exchange(m_pending, pending);
        }
        if (previous) previous->cancel(std::move(replaced));

        foundation::DispatchQueue::global(foundation::QualityOfService::userInitiated)
            ->async([pending, work = std::move(work), usesShared = m_usesShared, gazetteer = m_gazetteer] {
                if (pending->isFinished()) return;
                std::optional<foundation::Error> error;
                auto source = usesShared ? sharedGazetteer(error) : gazetteer;
                if (!source) {
                    pending->finish(Result{}, error ? *error : notInstalledError({}));
                    return;
                }
                try {
                    pending->finish(work(*source), std::nullopt);
                } catch (const foundation::Error& failure) {
                    pending->finish(Result{}, failure);
                }
            });
    }

    void cancel(std::string what) {
        std::shared_ptr<PendingCompletion<Result>> pending;
        {
            std::lock_guard lock(m_mutex);
            pending = std::exchange(m_pending, nullptr);
        }
        if (pending) pending->cancel(std::move(what));
    }

    bool isRunning() const {
        std::lock_guard lock(m_mutex);
        return m_pending && !m_pending->isFinished();
    }

private:
    const bool m_usesShared;
    const std::shared_ptr<const Gazetteer> m_gazetteer;
    mutable std::mutex m_mutex;
    std::shared_ptr<PendingCompletion<Result>> m_pending;
};

} // namespace mapkit::gazetteer_support
