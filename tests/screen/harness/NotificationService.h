#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct _GMainContext GMainContext;

namespace screentest {

// A stand-in for the desktop's notification service on a test's session bus: it owns the name
// org.freedesktop.Notifications and keeps every notification sent to it. It runs on a thread of its own,
// with a connection of its own, until the object ends.
class NotificationService {
public:
    struct Notice {
        std::string application;
        std::string icon;
        std::string summary;
        std::string body;
        // The "desktop-entry" hint; empty without one.
        std::string desktopEntry;
    };

    // Returns once the service owns its name on the bus at the address; throws std::runtime_error when it
    // cannot within the time.
    explicit NotificationService(const std::string& busAddress, double seconds = 30);
    ~NotificationService();
    NotificationService(const NotificationService&) = delete;
    NotificationService& operator=(const NotificationService&) = delete;

    std::vector<Notice> notices() const;
    // Waits (bounded) until at least the count has come; whether it has.
    bool waitForNotices(std::size_t count, double seconds = 60);
    // Asks the service something through the bus and waits for the answer, so that whatever any program
    // sent it before is in notices() by then.
    bool roundTrip(double seconds = 30);

private:
    void run();

    std::string m_address;
    std::thread m_thread;
    GMainContext* m_context{nullptr};
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ready{false};
    std::string m_failure;
    std::vector<Notice> m_notices;
};

} // namespace screentest
