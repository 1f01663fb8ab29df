#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Models/Coding/Coding.h"
#include "platform/core/Date.h"

// Community activities and the events of the event centre.

// The state of an activity, by its integer raw value.
enum class ActivityStatus : int64_t { notStarted = 0, ongoing = 1, ended = 2 };

std::optional<ActivityStatus> activityStatusFromRawValue(int64_t rawValue);
// "未开始", "进行中", "已结束".
const char* displayText(ActivityStatus status);

// One community activity. "id" is required, the title defaults to empty text and the join state
// to no; "joined_count" and "participant_count" are separate members and both are kept. `status`
// 0, 1 and 2 read as not started, in progress and ended (ActivityStatus). A screen may change
// `isJoined` on its own copy.
struct ActivityItem {
    int64_t id = 0;
    std::string title;
    std::optional<std::string> description;
    std::optional<std::string> type;
    std::optional<std::string> coverImage;
    std::optional<core::Date> startTime;
    std::optional<core::Date> endTime;
    std::optional<std::string> location;
    std::optional<int64_t> maxParticipants;
    std::optional<int64_t> joinedCount;
    bool isJoined = false;
    std::optional<int64_t> status;
    std::optional<std::string> rewards;
    std::optional<int64_t> participantCount;

    // The state of `status`; none when it is missing or a code without a case.
    std::optional<ActivityStatus> activityStatus() const {
        return status ? activityStatusFromRawValue(*status) : std::nullopt;
    }
};

Decoded<ActivityItem> readActivityItem(JsonObjectReader& r);
void writeActivityItem(JsonObjectWriter& w, const ActivityItem& activity);

// The type of an event, by its integer raw value.
enum class EventType : int64_t { normal = 0, tournament = 1, activity = 2, promotion = 3 };

std::optional<EventType> eventTypeFromRawValue(int64_t rawValue);
const char* displayText(EventType type);
// As JSON an event type is its raw value; an integer without a case does not read.
ValueReader<EventType> eventTypeReader();
void writeEventType(nlohmann::json& out, EventType type);

// The state of an event, by its integer raw value.
enum class EventStatus : int64_t { upcoming = 0, ongoing = 1, ended = 2 };

std::optional<EventStatus> eventStatusFromRawValue(int64_t rawValue);
const char* displayText(EventStatus status);
ValueReader<EventStatus> eventStatusReader();
void writeEventStatus(nlohmann::json& out, EventStatus status);

// One event of the event centre. Its wire keys are its field names ("startTime", "endTime").
// `status` and `type` are kept as integers; an integer without a case still reads, and only the
// derived `eventStatus()` and `eventType()` fall back.
struct EventItem {
    int64_t id = 0;
    std::string title;
    std::optional<std::string> description;
    std::optional<std::string> image;
    std::optional<core::Date> startTime;
    std::optional<core::Date> endTime;
    int64_t status = 0;
    std::optional<int64_t> type;

    // The type, with a missing or unknown type taken as `normal`.
    EventType eventType() const;
    // The state, with an unknown state taken as `upcoming`.
    EventStatus eventStatus() const;
    // The event reply carries no participants, hot mark, rules or rewards: these stay empty.
    int64_t participants() const { return 0; }
    bool isHot() const { return false; }
    std::vector<std::string> rules() const { return {}; }
    std::vector<std::string> rewards() const { return {}; }
};

Decoded<EventItem> readEventItem(JsonObjectReader& r);
void writeEventItem(JsonObjectWriter& w, const EventItem& event);
