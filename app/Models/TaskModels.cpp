/*
 * Converts tasks, point records, check-in results and daily tasks to and from JSON. TaskItem and
 * the check-in result fill gaps with defaults, whereas point records and daily tasks fail when a
 * required member is missing. TaskItem and DailyTask are separate shapes with different keys, so
 * neither reader can stand in for the other.
 */
#include "Models/TaskModels.h"

#include <utility>

Decoded<TaskItem> readTaskItem(JsonObjectReader& r) {
    TaskItem task;
    r.required("id", task.id);
    r.defaulted("title", task.title, "");
    r.defaulted("description", task.description, "");
    r.defaulted("type", task.type, "");
    r.defaulted("points", task.points, 0);
    r.defaulted("progress", task.progress, 0);
    // The fallback is 1, not 0, so a task sent without progress and target reads as 0 of 1 instead
    // of 0 of 0. A target of 0 that the reply does send is not replaced by this default.
    r.defaulted("target", task.target, 1);
    r.strictFlag("is_completed", task.isCompleted, false);
    r.strictFlag("is_claimed", task.isClaimed, false);
    r.optional("start_date", task.startDate);
    r.optional("end_date", task.endDate);
    return r.finish(std::move(task));
}

// Members that were filled by default are written like any other, so a task read without "target"
// goes out with a target of 1. Only the two dates can be left out.
void writeTaskItem(JsonObjectWriter& w, const TaskItem& task) {
    w.always("id", task.id);
    w.always("title", task.title);
    w.always("description", task.description);
    w.always("type", task.type);
    w.always("points", task.points);
    w.always("progress", task.progress);
    w.always("target", task.target);
    w.always("is_completed", task.isCompleted);
    w.always("is_claimed", task.isClaimed);
    w.whenPresent("start_date", task.startDate);
    w.whenPresent("end_date", task.endDate);
}

// The change and the balance after it have no fallback, because a made-up 0 would look like a real
// entry; only the reason and the related id may be missing.
Decoded<PointRecordItem> readPointRecordItem(JsonObjectReader& r) {
    PointRecordItem record;
    r.required("id", record.id);
    r.required("user_id", record.userId);
    r.required("change_type", record.changeType);
    r.required("change_amount", record.changeAmount);
    r.required("balance", record.balance);
    r.optional("reason", record.reason);
    r.optional("related_id", record.relatedId);
    r.required("created_at", record.createdAt);
    return r.finish(std::move(record));
}

void writePointRecordItem(JsonObjectWriter& w, const PointRecordItem& record) {
    w.always("id", record.id);
    w.always("user_id", record.userId);
    w.always("change_type", record.changeType);
    w.always("change_amount", record.changeAmount);
    w.always("balance", record.balance);
    w.whenPresent("reason", record.reason);
    w.whenPresent("related_id", record.relatedId);
    w.always("created_at", record.createdAt);
}

// No member is required, so an empty object reads as not checked in, with zero counts and an empty
// date.
Decoded<CheckInResponseItem> readCheckInResponseItem(JsonObjectReader& r) {
    CheckInResponseItem checkIn;
    r.strictFlag("checked_in", checkIn.checkedIn, false);
    r.defaulted("consecutive_days", checkIn.consecutiveDays, 0);
    r.defaulted("points_earned", checkIn.pointsEarned, 0);
    r.defaulted("total_points", checkIn.totalPoints, 0);
    r.defaulted("today_date", checkIn.todayDate, "");
    return r.finish(std::move(checkIn));
}

void writeCheckInResponseItem(JsonObjectWriter& w, const CheckInResponseItem& checkIn) {
    w.always("checked_in", checkIn.checkedIn);
    w.always("consecutive_days", checkIn.consecutiveDays);
    w.always("points_earned", checkIn.pointsEarned);
    w.always("total_points", checkIn.totalPoints);
    w.always("today_date", checkIn.todayDate);
}

// The keys are in camel case and the goal is called "total", where TaskItem has "target". Without
// a default, a missing "total" or flag fails the task.
Decoded<DailyTask> readDailyTask(JsonObjectReader& r) {
    DailyTask task;
    r.required("id", task.id);
    r.required("title", task.title);
    r.optional("description", task.description);
    r.optional("icon", task.icon);
    r.required("points", task.points);
    r.required("progress", task.progress);
    r.required("total", task.total);
    r.required("isCompleted", task.isCompleted);
    r.required("isClaimed", task.isClaimed);
    return r.finish(std::move(task));
}

void writeDailyTask(JsonObjectWriter& w, const DailyTask& task) {
    w.always("id", task.id);
    w.always("title", task.title);
    // A description of none is left out here, while writeTaskItem always writes its own, even when
    // empty.
    w.whenPresent("description", task.description);
    w.whenPresent("icon", task.icon);
    w.always("points", task.points);
    w.always("progress", task.progress);
    w.always("total", task.total);
    w.always("isCompleted", task.isCompleted);
    w.always("isClaimed", task.isClaimed);
}
