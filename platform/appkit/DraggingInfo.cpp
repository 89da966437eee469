/*
 * Stores a drag's facts and judges whether its source still matches them.
 */
#include <appkit/DraggingInfo.h>

#include <appkit/Pasteboard.h>

namespace appkit {

DraggingInfo::DraggingInfo(Ref<Pasteboard> pasteboard, const Ref<foundation::Object>& source,
                           DragOperationMask mask, int sequenceNumber)
    : m_pasteboard(std::move(pasteboard)), m_source(source), m_hadSource(source != nullptr),
      m_sourceMask(mask), m_sequenceNumber(sequenceNumber) {}

bool DraggingInfo::isSourceStale() const {
    if (!m_stillValid) return false;
    // A drag from outside also has an empty weak reference, so m_hadSource keeps it from counting
    // as gone.
    if (m_hadSource && m_source.expired()) return true;
    return !m_stillValid();
}

} // namespace appkit
