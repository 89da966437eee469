#include <quillet/NoteSubscriber.h>

namespace quillet {

void NoteSubscriber::setObject(const foundation::Ref<foundation::Object>& object) {
    m_object = object;
    m_filtersObject = object != nullptr;
}

void NoteSubscriber::startObserving(foundation::NotificationCenter::Block block) {
    stop();
    auto object = m_object.lock();
    // The watched sender is gone, so nothing it could post is left to observe; registering without it
    // would observe every sender instead.
    if (m_filtersObject && !object) return;
    m_token = m_center->addObserver(m_name, object, m_queue, std::move(block));
}

void NoteSubscriber::stop() {
    if (!m_token) return;
    m_center->removeObserver(m_token);
    m_token = nullptr;
}

void NoteSubscriber::deinit() {
    stop();
    Super::deinit();
}

} // namespace quillet
