/*
 * Hands out one process-wide engine from a mutex-guarded slot: a request that finds the slot empty
 * fills it, so setting a null engine makes the next request create a new one.
 */
#include "SharedEngine.h"

#include "ExifToolEngine.h"

#include <mutex>

namespace ledgerine {

namespace {

std::mutex& engineMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<MetadataEngine>& engineSlot() {
    static std::shared_ptr<MetadataEngine> engine;
    return engine;
}

} // namespace

std::shared_ptr<MetadataEngine> sharedEngine() {
    std::lock_guard lock(engineMutex());
    if (!engineSlot()) engineSlot() = std::make_shared<ExifToolEngine>();
    return engineSlot();
}

void setSharedEngine(std::shared_ptr<MetadataEngine> engine) {
    std::lock_guard lock(engineMutex());
    engineSlot() = std::move(engine);
}

} // namespace ledgerine
