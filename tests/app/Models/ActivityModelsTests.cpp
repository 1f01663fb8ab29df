/*
 * Checks how activities and events read from JSON text, where lenient and strict rules sit side by
 * side. An activity needs little more than its id and accepts a number for its joined flag; an
 * event keeps unknown type and status codes and maps them to fallbacks when asked, while the
 * enumeration readers refuse such codes outright. Tables drive most cases, with the row's JSON
 * traced so that a failure names its input.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Models/ActivityModels.h"
#include "RecordReading.h"

using namespace recordreading;
using nlohmann::json;

namespace {

TEST(ActivityModelsTest, AnActivityHoldingOnlyItsIdIsNotJoined) {
    auto activity = readRecord<ActivityItem>(R"({"id":3,"title":null})", readActivityItem);
    ASSERT_TRUE(activity);
    // The null title becomes an empty string, and the exact comparison proves that the other unset
    // members are not written.
    EXPECT_EQ(writtenRecord(*activity, writeActivityItem), json({{"id", 3}, {"title", ""}, {"is_joined", false}}));

    auto counted = readRecord<ActivityItem>(R"({"id":3,"joined_count":5,"participant_count":6})", readActivityItem);
    ASSERT_TRUE(counted);
    EXPECT_EQ(counted->joinedCount, 5);
    EXPECT_EQ(counted->participantCount, 6);

    // Each row holds only the members to add. When reads is false, isJoined is not looked at.
    struct Case {
        const char* members;
        bool reads;
        bool isJoined;
    };
    // Only 1 counts as joined among the numbers: 5 reads without error but gives false. Text is
    // refused. The last row mixes a date with a time and a date alone, and both are accepted.
    const Case cases[] = {
        {R"("is_joined":1)", true, true},
        {R"("is_joined":0)", true, false},
        {R"("is_joined":5)", true, false},
        {R"("is_joined":true)", true, true},
        {R"("is_joined":"yes")", false, false},
        {R"("status":"1")", false, false},
        {R"("start_time":"2024-05-01 10:00:00","end_time":"2024-05-02")", true, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.members);
        // The members are spliced in after the id, so the first row reads {"id":3,"is_joined":1}.
        auto read = readRecord<ActivityItem>(std::string(R"({"id":3,)") + row.members + "}", readActivityItem);
        ASSERT_EQ(read.has_value(), row.reads);
        if (read) {
            EXPECT_EQ(read->isJoined, row.isJoined);
        }
    }
}

TEST(ActivityModelsTest, EventTypeAndStateFallBackOnUnknownCodes) {
    struct Case {
        const char* json;
        EventType type;
        const char* typeText;
        EventStatus status;
    };
    // A missing type and the unknown type 9 both give normal, and the unknown status 7 gives
    // upcoming. The last row supplies participants, isHot and rules, yet the checks below still
    // expect 0, false and an empty list: those members of the JSON are not read.
    const Case cases[] = {
        {R"({"id":1,"title":"t","status":0})", EventType::normal, "普通活动", EventStatus::upcoming},
        {R"({"id":1,"title":"t","status":2,"type":3})", EventType::promotion, "促销活动", EventStatus::ended},
        {R"({"id":1,"title":"t","status":7,"type":9})", EventType::normal, "普通活动", EventStatus::upcoming},
        {R"({"id":1,"title":"t","status":1,"type":1,"participants":99,"isHot":true,"rules":["x"]})",
         EventType::tournament, "赛事活动", EventStatus::ongoing},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.json);
        auto event = readRecord<EventItem>(row.json, readEventItem);
        ASSERT_TRUE(event);
        EXPECT_EQ(event->eventType(), row.type);
        EXPECT_STREQ(displayText(event->eventType()), row.typeText);
        EXPECT_EQ(event->eventStatus(), row.status);
        EXPECT_EQ(event->participants(), 0);
        EXPECT_FALSE(event->isHot());
        EXPECT_TRUE(event->rules().empty());
        EXPECT_TRUE(event->rewards().empty());
    }
    // The status is required even though an unknown one is tolerated, and a type given as text
    // fails the read.
    expectReadOutcomes<EventItem>(readEventItem,
                                  {
                                      {R"({"id":1,"title":"t"})", false},
                                      {R"({"id":1,"title":"t","status":0,"startTime":"2024-05-01"})", true},
                                      {R"({"id":1,"title":"t","status":0,"type":"1"})", false},
                                  });
    EXPECT_STREQ(displayText(EventStatus::ongoing), "进行中");
    EXPECT_STREQ(displayText(EventStatus::upcoming), "即将开始");
}

TEST(ActivityModelsTest, EnumerationsReadOnlyTheirRawValues) {
    // The fallbacks belong to the event, not to the enumerations: 4 is no type and 3 is no status,
    // and the reader also refuses the text "1".
    EXPECT_EQ(eventTypeFromRawValue(4), std::nullopt);
    EXPECT_EQ(eventStatusFromRawValue(3), std::nullopt);
    EXPECT_EQ(eventTypeFromRawValue(2), EventType::activity);
    EXPECT_FALSE(eventTypeReader()(json(4)));
    EXPECT_FALSE(eventTypeReader()(json("1")));
    EXPECT_EQ(eventStatusReader()(json(2)).value(), EventStatus::ended);

    json written;
    // The type is written as its bare number, the same form the reader takes.
    writeEventType(written, EventType::promotion);
    EXPECT_EQ(written, json(3));
}

} // namespace
