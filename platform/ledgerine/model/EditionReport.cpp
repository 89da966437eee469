/*
 * Keeps one sink pointer per thread, which nested scopes replace and put back, so an error reaches
 * the innermost sink of the thread that reports it, or else the debug log.
 */
#include "EditionReport.h"

#include <ledgerine/DebugLogger.h>

namespace ledgerine {

namespace {

thread_local const EditionReport::Sink* t_sink = nullptr;

} // namespace

EditionReport::Scope::Scope(const Sink* sink) : m_previous(t_sink) {
    t_sink = sink;
}

EditionReport::Scope::~Scope() {
    t_sink = m_previous;
}

const EditionReport::Sink* EditionReport::current() {
    return t_sink;
}

void EditionReport::error(const EditionError& error) {
    if (t_sink && *t_sink) {
        (*t_sink)(error);
        return;
    }
    DebugLogger::shared().log([&] { return std::string("Edit: ") + error.what(); });
}

} // namespace ledgerine
