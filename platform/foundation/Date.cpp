#include <foundation/Date.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>

namespace foundation {

namespace {

// NaN while no test has set the clock; atomic because now() is read from any thread.
std::atomic<double> testingNow{std::numeric_limits<double>::quiet_NaN()};

} // namespace

Date Date::now() {
    double set = testingNow.load(std::memory_order_relaxed);
    if (!std::isnan(set)) return Date{set};
    auto since1970 = std::chrono::system_clock::now().time_since_epoch();
    return fromTimeIntervalSince1970(std::chrono::duration<double>(since1970).count());
}

void Date::setNowForTesting(std::optional<Date> date) {
    testingNow.store(date && !std::isnan(date->timeIntervalSinceReferenceDate)
                         ? date->timeIntervalSinceReferenceDate
                         : std::numeric_limits<double>::quiet_NaN(),
                     std::memory_order_relaxed);
}

} // namespace foundation
