/*
 * Reads messages, conversations, notifications and announcements from JSON text and checks which
 * members may be missing, what fills the gaps and what is written back. Each test runs with the
 * clock pinned by the fixture, because announcements and message centre entries without a creation
 * date take the moment of reading. Optional members that are missing stay none and are not
 * written, while members with a default are written like any other.
 */
#include <gtest/gtest.h>

#include <string>

#include "Models/MessageModels.h"
#include "RecordReading.h"

using namespace recordreading;
using nlohmann::json;

namespace {

// Fixes the wall clock, so that "the moment of reading" is known.
class MessageModelsTest : public ::testing::Test {
protected:
    // Runs before each test. The lambda can use kNow without a capture because it is a static
    // constant.
    void SetUp() override {
        core::Date::setWallClock([] { return kNow; });
    }
    // The clock is set through a static call and is not tied to the fixture object, so it has to
    // be undone here or the pinned time would leak into later tests of the same process.
    void TearDown() override { core::Date::setWallClock(nullptr); }

    // A whole number that a double holds exactly, so the tests can compare times with EXPECT_EQ
    // and need no tolerance.
    static constexpr double kNow = 1'714'550'400.0;
};

TEST_F(MessageModelsTest, MessagesAndConversationsNeedOnlyTheirIds) {
    EXPECT_EQ(writtenRecord(*readRecord<MessageItem>(R"({"id":1})", readMessageItem), writeMessageItem),
              json({{"id", 1}}));
    auto conversation = readRecord<ConversationItem>(R"({"id":11,"unread_count":null})", readConversationItem);
    ASSERT_TRUE(conversation);
    EXPECT_FALSE(conversation->unreadCount) << "a null count is none, not 0";
    EXPECT_EQ(writtenRecord(*conversation, writeConversationItem), json({{"id", 11}}));

    auto nested = readRecord<ConversationItem>(
        R"({"id":11,"last_message":{"id":100,"content":"在吗","sender":{"id":7,"nickname":"夜行者"}}})",
        readConversationItem);
    // The chain checks each level before going one deeper, since the conversation, its last
    // message and the sender can each be none.
    ASSERT_TRUE(nested && nested->lastMessage && nested->lastMessage->sender);
    EXPECT_EQ(nested->lastMessage->sender->nickname, "夜行者");

    // A nested record needs its own id: a last message or a sender without one fails the whole
    // conversation. A null last message is accepted as none.
    expectReadOutcomes<ConversationItem>(
        readConversationItem, {
                                  {R"({"id":11,"last_message":{"content":"x"}})", false},
                                  {R"({"id":11,"last_message":{"id":100,"sender":{"nickname":"x"}}})", false},
                                  {R"({"id":11,"last_message":null})", true},
                              });
}

// Both notifications read their state by the strict flag rule, not read when it is left out or null,
// and always write it back.
TEST_F(MessageModelsTest, ReadStateIsStrictWithNoForMissing) {
    struct Case {
        const char* member; // nullptr: left out
        bool reads;
        bool isRead;
    };
    // The members are raw JSON, so text carries its own quotes. Any number but 1 means unread and
    // still reads; text fails the record, which is what makes this rule strict.
    const Case cases[] = {{"1", true, true},     {"0", true, false},     {"2", true, false},
                          {"-1", true, false},   {"true", true, true},   {"false", true, false},
                          {"null", true, false}, {nullptr, true, false}, {"\"read\"", false, false}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.member ? row.member : "left out");
        const std::string text =
            row.member ? std::string(R"({"id":1,"is_read":)") + row.member + "}" : std::string(R"({"id":1})");
        // The same text goes through both readers, so the two notification types cannot drift
        // apart in this rule.
        auto notification = readRecord<NotificationItem>(text, readNotificationItem);
        auto centre = readRecord<MessageNotificationItem>(text, readMessageNotificationItem);
        ASSERT_EQ(notification.has_value(), row.reads);
        ASSERT_EQ(centre.has_value(), row.reads);
        if (row.reads) {
            EXPECT_EQ(notification->isRead, row.isRead);
            EXPECT_EQ(centre->isRead, row.isRead);
            // The whole object is compared, and it holds no created_at: this record, unlike a
            // message centre entry, does not take the moment of reading for a missing date.
            EXPECT_EQ(writtenRecord(*notification, writeNotificationItem), json({{"id", 1}, {"is_read", row.isRead}}));
        }
    }
    EXPECT_FALSE(readRecord<NotificationItem>(R"({"id":1,"created_at":"soon"})", readNotificationItem));
}

TEST_F(MessageModelsTest, AnAnnouncementHoldingOnlyItsIdIsComplete) {
    auto announcement = readRecord<AnnouncementItem>(R"({"id":1,"priority":null})", readAnnouncementItem);
    ASSERT_TRUE(announcement);
    EXPECT_EQ(announcement->type, "system");
    EXPECT_EQ(announcement->priority, 0);
    EXPECT_FALSE(announcement->isPinned);
    EXPECT_EQ(announcement->createdAt.timeIntervalSince1970, kNow);
    const json written = writtenRecord(*announcement, writeAnnouncementItem);
    // Exactly these keys are written, so defaults such as the empty title and content appear in
    // the output although the input had just an id and a null priority.
    EXPECT_EQ(keysOf(written),
              (std::set<std::string>{"id", "title", "content", "type", "priority", "is_pinned", "created_at"}));
    EXPECT_EQ(written["type"], "system");

    // Defaults cover a missing or null member, not a wrong kind: "high" does not become priority
    // 0, and an unreadable date does not become the moment of reading.
    expectReadOutcomes<AnnouncementItem>(readAnnouncementItem, {
                                                                   {R"({"id":1,"priority":"high"})", false},
                                                                   {R"({"id":1,"created_at":"2024/05/01"})", false},
                                                                   {R"({"id":1,"is_pinned":"yes"})", false},
                                                               });
}

TEST_F(MessageModelsTest, AMessageCentreEntryHoldingOnlyItsIdIsComplete) {
    auto entry = readRecord<MessageNotificationItem>(R"({"id":1})", readMessageNotificationItem);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->type, "system");
    EXPECT_EQ(entry->title, "");
    // The title defaults to empty text, but the content stays none and is therefore missing from
    // the key set below. An announcement, by contrast, writes its content key.
    EXPECT_FALSE(entry->content);
    EXPECT_EQ(entry->createdAt.timeIntervalSince1970, kNow);
    EXPECT_EQ(keysOf(writtenRecord(*entry, writeMessageNotificationItem)),
              (std::set<std::string>{"id", "type", "title", "is_read", "created_at"}));
}

} // namespace
