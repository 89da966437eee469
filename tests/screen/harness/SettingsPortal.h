#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

namespace screentest {

class Desktop;

// The desktop's settings portal on a test's session bus: the screen-settings-portal program
// (settings_portal/), which states a colour scheme (0 no preference, 1 dark, 2 light) and changes it when
// told, as a desktop's dark-style switch does. Ended, by its pid, with the object.
class SettingsPortal {
public:
    // On the desktop's session bus, which it must have; throws std::runtime_error when the portal does
    // not start or take its name within the time.
    SettingsPortal(const Desktop& desktop, unsigned colorScheme, double seconds = 30);
    ~SettingsPortal();
    SettingsPortal(const SettingsPortal&) = delete;
    SettingsPortal& operator=(const SettingsPortal&) = delete;

    // Changes the scheme and waits until the portal has said so on the bus; false when it did not.
    bool setColorScheme(unsigned colorScheme, double seconds = 30);
    // Starts changing the scheme `count` times, to `first`, `second`, `first`, … at the rate, and returns
    // at once; waitUntilFlipped() waits for the last change and gives its scheme.
    bool startFlipping(unsigned first, unsigned second, unsigned count, unsigned perSecond);
    std::optional<unsigned> waitUntilFlipped(double seconds = 60);

private:
    std::optional<std::string> waitForLine(const std::string& start, double seconds);

    pid_t m_pid{-1};
    int m_input{-1};
    int m_output{-1};
    std::string m_pending;
};

} // namespace screentest
