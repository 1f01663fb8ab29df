/*
 * Maps the check-in's two replies between JSON and their structs, with a reader and a writer for
 * each. A reader names the members it needs to the JsonObjectReader and leaves the verdict to
 * finish, so a key changed in a reader has to change in its writer too.
 */
#include "Views/Task/CheckInStatusResponse.h"

#include <utility>

namespace CheckIn {

Decoded<CheckInStatusResponse> readCheckInStatusResponse(JsonObjectReader& r) {
    CheckInStatusResponse status;
    r.required("checked_in_dates", status.checkedInDates);
    r.required("current_streak", status.currentStreak);
    r.required("is_checked_in_today", status.isCheckedInToday);
    r.required("reward_rules", status.rewardRules);
    // finish settles whether the caller gets the filled struct or a failure, so it comes after the
    // last required member.
    return r.finish(std::move(status));
}

void writeCheckInStatusResponse(JsonObjectWriter& w, const CheckInStatusResponse& status) {
    w.always("checked_in_dates", status.checkedInDates);
    w.always("current_streak", status.currentStreak);
    w.always("is_checked_in_today", status.isCheckedInToday);
    w.always("reward_rules", status.rewardRules);
}

Decoded<CheckInResponse> readCheckInResponse(JsonObjectReader& r) {
    CheckInResponse checkIn;
    r.required("streak", checkIn.streak);
    r.required("points", checkIn.points);
    return r.finish(std::move(checkIn));
}

void writeCheckInResponse(JsonObjectWriter& w, const CheckInResponse& checkIn) {
    w.always("streak", checkIn.streak);
    w.always("points", checkIn.points);
}

} // namespace CheckIn
