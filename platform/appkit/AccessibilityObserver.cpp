/*
 * Holds the process's one observer as a plain, unowned pointer: install replaces it on the main
 * thread, and current hands it back, null while none is installed.
 */
#include <appkit/AccessibilityObserver.h>

#include <foundation/Fatal.h>

namespace appkit {

namespace {

AccessibilityObserver*& installedObserver() {
    static AccessibilityObserver* observer = nullptr;
    return observer;
}

} // namespace

AccessibilityObserver* AccessibilityObserver::current() {
    return installedObserver();
}

void AccessibilityObserver::install(AccessibilityObserver* observer) {
    foundation::assertMainThread("AccessibilityObserver::install");
    installedObserver() = observer;
}

} // namespace appkit
