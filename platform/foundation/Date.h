#pragma once

#include <compare>
#include <functional>
#include <optional>

namespace foundation {

// A point in time as seconds since the reference date 2001-01-01 00:00:00 UTC, as the platform keeps it;
// the Unix epoch is 978307200 seconds earlier. Wall-clock time: the run loop's clock is another matter.
struct Date {
    static constexpr double intervalBetween1970AndReferenceDate = 978307200.0;

    double timeIntervalSinceReferenceDate{0};

    // The wall clock, unless a test has set it.
    static Date now();
    // Tests: the date now() answers from here on; none gives the system's clock back.
    static void setNowForTesting(std::optional<Date> date);
    static Date fromTimeIntervalSince1970(double seconds) {
        return Date{seconds - intervalBetween1970AndReferenceDate};
    }
    static Date distantPast() { return Date{-63114076800.0}; }
    static Date distantFuture() { return Date{63113904000.0}; }

    double timeIntervalSince1970() const {
        return timeIntervalSinceReferenceDate + intervalBetween1970AndReferenceDate;
    }
    double timeIntervalSince(const Date& other) const {
        return timeIntervalSinceReferenceDate - other.timeIntervalSinceReferenceDate;
    }
    Date addingTimeInterval(double seconds) const { return Date{timeIntervalSinceReferenceDate + seconds}; }

    auto operator<=>(const Date&) const = default;
    bool operator==(const Date&) const = default;
};

} // namespace foundation

template <> struct std::hash<foundation::Date> {
    std::size_t operator()(const foundation::Date& date) const noexcept {
        return std::hash<double>()(date.timeIntervalSinceReferenceDate);
    }
};
