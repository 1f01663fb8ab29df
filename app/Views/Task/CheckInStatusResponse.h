#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Models/Coding/Coding.h"

namespace CheckIn {

// The monthly check-in's state. Every member is required and "is_checked_in_today" is a JSON
// boolean: a reply that lacks one, or carries another kind, does not read at all.
struct CheckInStatusResponse {
    // Days of the current month (1 to 31) that carry a check-in, as sent.
    std::vector<int64_t> checkedInDates;
    int64_t currentStreak = 0;
    bool isCheckedInToday = false;
    std::string rewardRules;
};

Decoded<CheckInStatusResponse> readCheckInStatusResponse(JsonObjectReader& r);
void writeCheckInStatusResponse(JsonObjectWriter& w, const CheckInStatusResponse& status);

// The answer to a check-in: the streak it makes and the points it paid. Both required.
struct CheckInResponse {
    int64_t streak = 0;
    int64_t points = 0;
};

Decoded<CheckInResponse> readCheckInResponse(JsonObjectReader& r);
void writeCheckInResponse(JsonObjectWriter& w, const CheckInResponse& checkIn);

} // namespace CheckIn
