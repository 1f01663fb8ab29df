#pragma once

#include <compare>
#include <functional>

namespace core {

// A point in time: seconds since 1970-01-01 00:00:00 UTC.
//
// now() reads the wall clock, which is not the run loop's Clock: that one measures durations and
// a test's ManualClock starts at 0. A test that needs a fixed "now" installs its own wall clock:
//     core::Date::setWallClock([] { return 1'700'000'000.0; });
//     ...
//     core::Date::setWallClock(nullptr); // back to the system clock
struct Date {
    // 2001-01-01 00:00:00 UTC, the platform's reference date, in seconds since 1970.
    static constexpr double referenceDateOffset = 978307200.0;

    double timeIntervalSince1970 = 0;

    static Date now();
    static Date fromTimeIntervalSinceReferenceDate(double seconds) { return {seconds + referenceDateOffset}; }

    double timeIntervalSinceReferenceDate() const { return timeIntervalSince1970 - referenceDateOffset; }
    double timeIntervalSince(Date other) const { return timeIntervalSince1970 - other.timeIntervalSince1970; }
    double timeIntervalSinceNow() const { return timeIntervalSince(now()); }
    Date addingTimeInterval(double seconds) const { return {timeIntervalSince1970 + seconds}; }

    auto operator<=>(const Date&) const = default;

    // Seconds since 1970 from the installed source; nullptr restores the system clock.
    using WallClock = std::function<double()>;
    static void setWallClock(WallClock clock);
};

} // namespace core
