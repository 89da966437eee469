/*
 * Registers one block under several notification names, keeping a token for each so that stop()
 * can remove them all.
 */
#include <quillet/MultiNoteSubscriber.h>

namespace quillet {

void MultiNoteSubscriber::setObject(const foundation::Ref<foundation::Object>& object) {
    m_object = object;
    m_filtersObject = object != nullptr;
}

void MultiNoteSubscriber::startObserving(const foundation::NotificationCenter::Block& block) {
    stop();
    auto object = m_object.lock();
    // A filter object that has died locks to null, which would register the same as having no
    // filter, so nothing is observed.
    if (m_filtersObject && !object) return;
    for (const auto& name : m_names)
        m_tokens.push_back(m_center->addObserver(name, object, m_queue, block));
}

void MultiNoteSubscriber::stop() {
    for (const auto& token : m_tokens)
        m_center->removeObserver(token);
    m_tokens.clear();
}

void MultiNoteSubscriber::deinit() {
    stop();
    Super::deinit();
}

} // namespace quillet
