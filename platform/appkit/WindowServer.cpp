/*
 * Keeps one process-wide server pointer, null until install() sets it on the main thread, without
 * taking ownership.
 */
#include <appkit/WindowServer.h>

#include <foundation/Fatal.h>

namespace appkit {

namespace {

WindowServer*& installed() {
    static WindowServer* server = nullptr;
    return server;
}

} // namespace

WindowServer* WindowServer::current() {
    return installed();
}

void WindowServer::install(WindowServer* server) {
    foundation::assertMainThread("WindowServer::install");
    installed() = server;
}

} // namespace appkit
