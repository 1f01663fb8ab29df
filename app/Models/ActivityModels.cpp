/*
 * Converts community activities and event-centre events between JSON and records, and maps their
 * integer codes to enum cases and Chinese texts. The item records store the codes as plain
 * integers, so an unknown code does not fail the item and is written back unchanged. The
 * stand-alone readers for event type and status are strict instead: they reject an integer without
 * a case. Both paths share the same FromRawValue functions.
 */
#include "Models/ActivityModels.h"

#include <string>
#include <utility>

// Only "id" is required. A status such as 9 is stored as it is; activityStatus() then gives no
// case, so a caller has to handle that before asking for a display text.
Decoded<ActivityItem> readActivityItem(JsonObjectReader& r) {
    ActivityItem activity;
    r.required("id", activity.id);
    r.defaulted("title", activity.title, "");
    r.optional("description", activity.description);
    r.optional("type", activity.type);
    r.optional("cover_image", activity.coverImage);
    r.optional("start_time", activity.startTime);
    r.optional("end_time", activity.endTime);
    r.optional("location", activity.location);
    r.optional("max_participants", activity.maxParticipants);
    r.optional("joined_count", activity.joinedCount);
    r.optional("participant_count", activity.participantCount);
    r.strictFlag("is_joined", activity.isJoined, false);
    r.optional("status", activity.status);
    r.optional("rewards", activity.rewards);
    return r.finish(std::move(activity));
}

// Both counts are written under their own keys when set. Neither is derived from the other, so
// code that changes one has to decide about the other.
void writeActivityItem(JsonObjectWriter& w, const ActivityItem& activity) {
    w.always("id", activity.id);
    w.always("title", activity.title);
    w.whenPresent("description", activity.description);
    w.whenPresent("type", activity.type);
    w.whenPresent("cover_image", activity.coverImage);
    w.whenPresent("start_time", activity.startTime);
    w.whenPresent("end_time", activity.endTime);
    w.whenPresent("location", activity.location);
    w.whenPresent("max_participants", activity.maxParticipants);
    w.whenPresent("joined_count", activity.joinedCount);
    w.always("is_joined", activity.isJoined);
    w.whenPresent("status", activity.status);
    w.whenPresent("rewards", activity.rewards);
    w.whenPresent("participant_count", activity.participantCount);
}

namespace {

// Reads an integer raw value and maps it to its case; an integer without a case fails.
template <class Enum>
ValueReader<Enum> rawValueReader(std::optional<Enum> (*fromRawValue)(int64_t)) {
    // The function pointer is captured by value, so the returned reader stays valid after
    // rawValueReader has returned.
    return ValueReader<Enum>([fromRawValue](const nlohmann::json& value, const DecodeOptions& options,
                                            const std::string& path) -> Decoded<Enum> {
        int64_t raw = 0;
        std::string why;
        // The first of two checks: a value that can't be read as an integer is a type mismatch,
        // reported with the reason left in `why` and the path of the value.
        if (!readKind(value, raw, why, options))
            return std::unexpected(DecodeError{DecodeError::Kind::typeMismatch, path, why});
        // The second check: the integer is readable but may have no case. For an event type 3
        // gives promotion, while 4 fails as corrupted data with the message "no case has the raw
        // value 4".
        if (std::optional<Enum> read = fromRawValue(raw)) return *read;
        return std::unexpected(
            DecodeError{DecodeError::Kind::dataCorrupted, path, "no case has the raw value " + std::to_string(raw)});
    });
}

} // namespace

// The switch lists the accepted codes one by one; casting the integer directly would let a value
// such as 5 through as a status with no name.
std::optional<ActivityStatus> activityStatusFromRawValue(int64_t rawValue) {
    switch (rawValue) {
    case 0: return ActivityStatus::notStarted;
    case 1: return ActivityStatus::ongoing;
    case 2: return ActivityStatus::ended;
    default: return std::nullopt;
    }
}

// Takes a case, not an optional, so the caller chooses what to show when the code was missing or
// unknown. The final return serves only values outside the named cases.
const char* displayText(ActivityStatus status) {
    switch (status) {
    case ActivityStatus::notStarted: return "未开始";
    case ActivityStatus::ongoing: return "进行中";
    case ActivityStatus::ended: return "已结束";
    }
    return "未开始";
}

// The numbers repeat the enumerator values in the header. They have to agree, because
// writeEventType casts the enumerator and does not use this switch.
std::optional<EventType> eventTypeFromRawValue(int64_t rawValue) {
    switch (rawValue) {
    case 0: return EventType::normal;
    case 1: return EventType::tournament;
    case 2: return EventType::activity;
    case 3: return EventType::promotion;
    default: return std::nullopt;
    }
}

const char* displayText(EventType type) {
    switch (type) {
    case EventType::normal: return "普通活动";
    case EventType::tournament: return "赛事活动";
    case EventType::activity: return "官方活动";
    case EventType::promotion: return "促销活动";
    }
    return "普通活动";
}

ValueReader<EventType> eventTypeReader() { return rawValueReader<EventType>(eventTypeFromRawValue); }

// The cast emits the enumerator's number, so tournament is written as 1 and reads back through
// eventTypeReader as tournament.
void writeEventType(nlohmann::json& out, EventType type) {
    writeKind(out, static_cast<int64_t>(type), DecodeOptions::api());
}

// Has the same codes as the activity status but stays a separate mapping, so events can gain a
// code without affecting activities.
std::optional<EventStatus> eventStatusFromRawValue(int64_t rawValue) {
    switch (rawValue) {
    case 0: return EventStatus::upcoming;
    case 1: return EventStatus::ongoing;
    case 2: return EventStatus::ended;
    default: return std::nullopt;
    }
}

// Code 0 reads "即将开始" here and "未开始" for an activity, so the two overloads can't stand in for each
// other.
const char* displayText(EventStatus status) {
    switch (status) {
    case EventStatus::upcoming: return "即将开始";
    case EventStatus::ongoing: return "进行中";
    case EventStatus::ended: return "已结束";
    }
    return "即将开始";
}

// Strict, unlike EventItem::eventStatus(): the integer 3 is an error here, while the item method
// turns it into upcoming.
ValueReader<EventStatus> eventStatusReader() { return rawValueReader<EventStatus>(eventStatusFromRawValue); }

void writeEventStatus(nlohmann::json& out, EventStatus status) {
    writeKind(out, static_cast<int64_t>(status), DecodeOptions::api());
}

// Two fallbacks in a row: a missing type becomes 0, which maps to normal, and a code without a
// case becomes normal too. So unset and 7 both give normal, while 2 gives activity.
EventType EventItem::eventType() const { return eventTypeFromRawValue(type.value_or(0)).value_or(EventType::normal); }

// `status` is a plain integer, so one fallback is enough: 2 gives ended and 8 gives upcoming. Code
// that must notice unknown states has to look at `status` itself.
EventStatus EventItem::eventStatus() const { return eventStatusFromRawValue(status).value_or(EventStatus::upcoming); }

// Stricter than readActivityItem: the title and the status are required as well as the id. The
// time keys are "startTime" and "endTime", not the "start_time" and "end_time" of activities, so
// the two readers can't be swapped.
Decoded<EventItem> readEventItem(JsonObjectReader& r) {
    EventItem event;
    r.required("id", event.id);
    r.required("title", event.title);
    r.optional("description", event.description);
    r.optional("image", event.image);
    r.optional("startTime", event.startTime);
    r.optional("endTime", event.endTime);
    r.required("status", event.status);
    r.optional("type", event.type);
    return r.finish(std::move(event));
}

// Writes the stored integers, not the derived cases, so an event read with status 8 is written
// with 8 and not with the 0 of upcoming.
void writeEventItem(JsonObjectWriter& w, const EventItem& event) {
    w.always("id", event.id);
    w.always("title", event.title);
    w.whenPresent("description", event.description);
    w.whenPresent("image", event.image);
    w.whenPresent("startTime", event.startTime);
    w.whenPresent("endTime", event.endTime);
    w.always("status", event.status);
    w.whenPresent("type", event.type);
}
