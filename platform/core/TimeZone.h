#pragma once

#include <optional>
#include <string>

#include "platform/core/Date.h"

namespace core {

// A time zone by its identifier ("Asia/Shanghai", "UTC"). current() is the device's: the one a
// test set with setCurrent(), otherwise the host's (the TZ variable, else /etc/localtime), read
// once per process.
class TimeZone {
public:
    // Absent for an identifier the time-zone database does not know.
    static std::optional<TimeZone> named(const std::string& identifier);
    static TimeZone current();
    static void setCurrent(std::optional<TimeZone> zone);
    static TimeZone gmt() { return TimeZone("GMT"); }

    const std::string& identifier() const { return identifier_; }
    int secondsFromGMT(Date date) const;
    bool operator==(const TimeZone&) const = default;

private:
    explicit TimeZone(std::string identifier) : identifier_(std::move(identifier)) {}
    std::string identifier_;
};

} // namespace core
