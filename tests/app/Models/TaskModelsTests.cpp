/*
 * Pins the reading and writing rules of tasks, point ledger entries, check-in states and daily
 * task cards. Texts go through readRecord, and records go back through writtenRecord, so defaults
 * are checked both in the fields and in the written JSON. The records differ in strictness: tasks
 * and check-in states fill in missing members and take numeric flags, while a ledger entry without
 * its balance fails and a daily card refuses a number as a flag.
 */
#include <gtest/gtest.h>

#include <string>

#include "Models/TaskModels.h"
#include "RecordReading.h"

using namespace recordreading;
using nlohmann::json;

namespace {

TEST(TaskModelsTest, ATaskHoldingOnlyItsIdTargetsOne) {
    auto task = readRecord<TaskItem>(R"({"id":5})", readTaskItem);
    ASSERT_TRUE(task);
    // The whole object is compared, so an optional member that began to be written as null would
    // fail here too. The target's default is 1, unlike the other numbers, which start at 0.
    EXPECT_EQ(writtenRecord(*task, writeTaskItem), json({{"id", 5},
                                                         {"title", ""},
                                                         {"description", ""},
                                                         {"type", ""},
                                                         {"points", 0},
                                                         {"progress", 0},
                                                         {"target", 1},
                                                         {"is_completed", false},
                                                         {"is_claimed", false}}));
    // Null takes the default of 1, but an explicit 0 is kept: the default replaces a missing
    // value, not a zero one.
    EXPECT_EQ(readRecord<TaskItem>(R"({"id":5,"target":null})", readTaskItem)->target, 1);
    EXPECT_EQ(readRecord<TaskItem>(R"({"id":5,"target":0})", readTaskItem)->target, 0);
    EXPECT_EQ(readRecord<TaskItem>(R"({"id":5,"title":null})", readTaskItem)->title, "");
}

// The completed and claimed states read by the strict flag rule: "not yet" when left out or null, and
// always written back.
TEST(TaskModelsTest, TaskFlagsAreStrict) {
    struct Case {
        const char* members;
        bool reads;
        bool isCompleted;
        bool isClaimed;
    };
    // A numeric flag is true just for 1: the value 2 reads without error and gives false. A text
    // flag such as "1" fails the record instead of being converted. The last rows show the same
    // refusal for points as text and for a date that cannot be parsed.
    const Case cases[] = {
        {R"("is_completed":1)", true, true, false},
        {R"("is_completed":2)", true, false, false},
        {R"("is_completed":0)", true, false, false},
        {R"("is_completed":null,"is_claimed":null)", true, false, false},
        {R"("is_claimed":true)", true, false, true},
        {R"("is_claimed":"1")", false, false, false},
        {R"("points":"10")", false, false, false},
        {R"("start_date":"2024-05-01")", true, false, false},
        {R"("end_date":"next week")", false, false, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.members);
        // The row's members are spliced in after the id, giving for instance
        // {"id":5,"is_completed":1}, so the required id is never the cause of a failure.
        auto task = readRecord<TaskItem>(std::string(R"({"id":5,)") + row.members + "}", readTaskItem);
        // A mismatch ends the whole test, not just this row; the trace names the row it stopped
        // at.
        ASSERT_EQ(task.has_value(), row.reads);
        // Rows that must not read leave no record to look into.
        if (task) {
            EXPECT_EQ(task->isCompleted, row.isCompleted);
            EXPECT_EQ(task->isClaimed, row.isClaimed);
            // False flags must be written as well, so a row that left a flag out still finds it in
            // the output.
            const json written = writtenRecord(*task, writeTaskItem);
            EXPECT_EQ(written["is_completed"], row.isCompleted);
            EXPECT_EQ(written["is_claimed"], row.isClaimed);
        }
    }
}

TEST(TaskModelsTest, ALedgerEntryNeedsItsBalance) {
    auto entry = readRecord<PointRecordItem>(
        R"({"id":1,"user_id":7,"change_type":"task","change_amount":10,"balance":240,"reason":null,"created_at":"2024-05-01"})",
        readPointRecordItem);
    ASSERT_TRUE(entry);
    // The reason came as null and the related id was left out; both end up empty, and neither key
    // is written back.
    EXPECT_FALSE(entry->reason || entry->relatedId);
    EXPECT_EQ(keysOf(writtenRecord(*entry, writePointRecordItem)),
              (std::set<std::string>{"id", "user_id", "change_type", "change_amount", "balance", "created_at"}));
    // The same entry without its balance: there is no default of 0 that could pass for a real
    // balance.
    EXPECT_FALSE(readRecord<PointRecordItem>(
        R"({"id":1,"user_id":7,"change_type":"task","change_amount":10,"created_at":"2024-05-01"})",
        readPointRecordItem));
}

TEST(TaskModelsTest, CheckInStateReadsFromAnyObject) {
    // Unlike a task, a check-in state does not even need an id, so an empty object reads and takes
    // five defaults, which are all written back.
    auto empty = readRecord<CheckInResponseItem>("{}", readCheckInResponseItem);
    ASSERT_TRUE(empty);
    EXPECT_EQ(writtenRecord(*empty, writeCheckInResponseItem), json({{"checked_in", false},
                                                                     {"consecutive_days", 0},
                                                                     {"points_earned", 0},
                                                                     {"total_points", 0},
                                                                     {"today_date", ""}}));
    struct Case {
        const char* json;
        bool reads;
        bool checkedIn;
    };
    // The flag takes 1 or true and treats null as false, but text fails, both for the flag and for
    // the day count.
    const Case cases[] = {
        {R"({"checked_in":1})", true, true},       {R"({"checked_in":true})", true, true},
        {R"({"checked_in":0})", true, false},      {R"({"checked_in":null})", true, false},
        {R"({"checked_in":"yes"})", false, false}, {R"({"consecutive_days":"3"})", false, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.json);
        auto state = readRecord<CheckInResponseItem>(row.json, readCheckInResponseItem);
        ASSERT_EQ(state.has_value(), row.reads);
        if (state) {
            EXPECT_EQ(state->checkedIn, row.checkedIn);
        }
    }
    EXPECT_EQ(readRecord<CheckInResponseItem>(R"({"today_date":"2024-05-01"})", readCheckInResponseItem)->todayDate,
              "2024-05-01");
}

TEST(TaskModelsTest, ADailyTaskCardTakesOnlyBooleanFlagsUnderCamelKeys) {
    // The two rows differ only in isCompleted, true against 1; the number that a task's
    // is_completed accepts is refused here.
    expectReadOutcomes<DailyTask>(
        readDailyTask,
        {
            {R"({"id":1,"title":"签到","points":10,"progress":0,"total":1,"isCompleted":true,"isClaimed":false})",
             true},
            {R"({"id":1,"title":"签到","points":10,"progress":0,"total":1,"isCompleted":1,"isClaimed":false})", false},
        });
    // The values are given by position and must follow the field order of DailyTask. The two empty
    // optionals are the members that the key set below lacks.
    DailyTask card{1, "签到", std::nullopt, std::nullopt, 10, 0, 1, true, false};
    EXPECT_EQ(keysOf(writtenRecord(card, writeDailyTask)),
              (std::set<std::string>{"id", "title", "points", "progress", "total", "isCompleted", "isClaimed"}));
}

} // namespace
