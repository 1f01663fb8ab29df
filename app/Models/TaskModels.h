#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"
#include "platform/core/Date.h"

// The task centre and the daily check-in: tasks, ledger entries, the check-in state and the
// daily-task card.

// One task that pays points. Only "id" is required; `target` defaults to 1, not 0, and a completed
// or claimed state the reply leaves out is "not yet". A screen may change `isCompleted` and
// `isClaimed` on its own copy.
struct TaskItem {
    int64_t id = 0;
    std::string title;
    std::string description;
    std::string type;
    int64_t points = 0;
    int64_t progress = 0;
    int64_t target = 1;
    bool isCompleted = false;
    bool isClaimed = false;
    std::optional<core::Date> startDate;
    std::optional<core::Date> endDate;
};

Decoded<TaskItem> readTaskItem(JsonObjectReader& r);
void writeTaskItem(JsonObjectWriter& w, const TaskItem& task);

// One entry of the points ledger.
struct PointRecordItem {
    int64_t id = 0;
    int64_t userId = 0;
    std::string changeType;
    int64_t changeAmount = 0;
    int64_t balance = 0;
    std::optional<std::string> reason;
    std::optional<int64_t> relatedId;
    core::Date createdAt;
};

Decoded<PointRecordItem> readPointRecordItem(JsonObjectReader& r);
void writePointRecordItem(JsonObjectWriter& w, const PointRecordItem& record);

// The signed-in user's check-in state. Every member has a default, so an empty object reads as a
// check-in not yet done with nothing earned. `todayDate` is text kept as received.
struct CheckInResponseItem {
    bool checkedIn = false;
    int64_t consecutiveDays = 0;
    int64_t pointsEarned = 0;
    int64_t totalPoints = 0;
    std::string todayDate;
};

Decoded<CheckInResponseItem> readCheckInResponseItem(JsonObjectReader& r);
void writeCheckInResponseItem(JsonObjectWriter& w, const CheckInResponseItem& checkIn);

// A daily-task card. Its wire keys are its field names ("isCompleted", "isClaimed"), and its two
// flags are required booleans: an integer there fails the card.
struct DailyTask {
    int64_t id = 0;
    std::string title;
    std::optional<std::string> description;
    std::optional<std::string> icon;
    int64_t points = 0;
    int64_t progress = 0;
    int64_t total = 0;
    bool isCompleted = false;
    bool isClaimed = false;
};

Decoded<DailyTask> readDailyTask(JsonObjectReader& r);
void writeDailyTask(JsonObjectWriter& w, const DailyTask& task);
