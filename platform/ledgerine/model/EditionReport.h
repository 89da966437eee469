#pragma once

#include <ledgerine/model/EditionError.h>

#include <functional>
#include <string>

namespace ledgerine {

// Where the editing operations tell what they refused or could not do (a pattern that does not compile,
// a date that does not exist, a tag that cannot be written). The edition task that runs an edit installs
// itself on its thread, so that these become the task's errors; outside a task they go to the debug log.
class EditionReport {
public:
    using Sink = std::function<void(const EditionError&)>;

    // Installs a sink on the calling thread for the life of the scope; the sink must outlive it.
    class Scope {
    public:
        explicit Scope(const Sink* sink);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        const Sink* m_previous;
    };

    // The sink of the calling thread, for work that an edit hands to other threads.
    static const Sink* current();
    static void error(const EditionError& error);
};

} // namespace ledgerine
