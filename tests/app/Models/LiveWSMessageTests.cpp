/*
 * Feeds raw socket frames to parseLiveWSFrame and checks the kind, the extracted content and the
 * kept copy of the JSON. Classification looks for a nested danmaku or gift object first and then
 * at the type text; the fields come from the nested object if there is one, otherwise from the
 * frame itself. Badly typed fields fall back to defaults without losing the message, while a frame
 * that is not a JSON object, or holds too many values, gives no message.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>

#include "Models/Coding/JsonDocument.h"
#include "Models/LiveWSMessage.h"

namespace {

using Kind = LiveWSMessage::Kind;

TEST(LiveWSMessageTest, ClassifiesByTypeTextThenNestedObjects) {
    struct Case {
        const char* frame;
        Kind kind;
    };
    // Type text is matched without regard to case and mostly by containment, so "unlike" is a
    // like, but "chat" must be the whole word. Order matters: "gift_like" contains both words and
    // is a gift, and a nested danmaku beats a nested gift. msg_type is consulted when type is
    // missing or not a string; an empty string still counts as a type and blocks it.
    const Case cases[] = {
        {R"({"type":"DanMaKu"})", Kind::danmaku},
        {R"({"type":"room_danmaku_v2"})", Kind::danmaku},
        {R"({"type":"CHAT"})", Kind::danmaku},
        {R"({"type":"chat_room"})", Kind::unknown},
        {R"({"type":"","msg_type":"gift"})", Kind::unknown},
        {R"({"type":7,"msg_type":"gift"})", Kind::gift},
        {R"({"msg_type":"Gift"})", Kind::gift},
        {R"({"type":"gift_like"})", Kind::gift},
        {R"({"type":"unlike"})", Kind::like},
        {R"({"type":"SYSTEM"})", Kind::system},
        {R"({"type":"room_Notice"})", Kind::system},
        {R"({"type":"ping"})", Kind::unknown},
        {R"({})", Kind::unknown},
        {R"({"type":"system","danmaku":{"content":"x"}})", Kind::danmaku},
        {R"({"danmaku":{},"gift":{}})", Kind::danmaku},
        {R"({"type":"like","gift":{}})", Kind::gift},
        {R"({"type":"like","danmaku":"not an object"})", Kind::like},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        std::optional<LiveWSMessage> message = parseLiveWSFrame(c.frame);
        ASSERT_TRUE(message);
        EXPECT_EQ(message->kind, c.kind);
        // Content is filled exactly when the kind calls for it, so a caller can go by the kind
        // before using the matching member.
        EXPECT_EQ(message->danmaku.has_value(), c.kind == Kind::danmaku);
        EXPECT_EQ(message->gift.has_value(), c.kind == Kind::gift);
        ASSERT_TRUE(message->raw);
        // The raw copy holds the complete frame, including members that played no part in the
        // classification.
        EXPECT_EQ(*message->raw, nlohmann::json::parse(c.frame));
    }
}

TEST(LiveWSMessageTest, DanmakuFieldsComeFromTheFirstStringOfTheirSource) {
    struct Case {
        const char* frame;
        LiveDanmakuContent content;
    };
    // Values that are not strings are passed over: with username 3 the name comes from nickname.
    // Once a nested object is the source, the top level is not searched, so the last row gets the
    // anonymous name even though the frame has a username outside it.
    const Case cases[] = {
        {R"({"type":"danmaku","username":"甲","content":"你好"})", {"甲", "你好"}},
        {R"({"danmaku":{"user_name":"乙","text":"文本"}})", {"乙", "文本"}},
        {R"({"type":"chat","username":3,"nickname":"丙","content":4,"message":"消息"})", {"丙", "消息"}},
        {R"({"type":"danmaku"})", {"匿名", ""}},
        {R"({"username":"顶层","content":"顶层","danmaku":{"text":"里层"}})", {"匿名", "里层"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        std::optional<LiveWSMessage> message = parseLiveWSFrame(c.frame);
        ASSERT_TRUE(message && message->danmaku);
        EXPECT_EQ(*message->danmaku, c.content);
    }
}

TEST(LiveWSMessageTest, GiftFieldsComeFromTheFirstFittingValueOfTheirSource) {
    struct Case {
        const char* frame;
        LiveGiftContent content;
    };
    // The count is the first whole number among count and num, else 1: "5" with num 4 gives 4, and
    // "5" alone gives 1. 3.0 counts as 3, while 2.5 and the unrepresentable 1e300 are passed over.
    // Zero and negatives are kept as sent, so the result is not necessarily positive. Unlike a
    // danmaku, a gift ignores nickname.
    const Case cases[] = {
        {R"({"type":"gift","username":"甲","gift_name":"火箭","count":3})", {"甲", "火箭", 3}},
        {R"({"gift":{"username":"乙","giftName":"城堡","num":2}})", {"乙", "城堡", 2}},
        {R"({"type":"gift","count":"5"})", {"用户", "礼物", 1}},
        {R"({"type":"gift","count":"5","num":4})", {"用户", "礼物", 4}},
        {R"({"type":"gift","count":3.0})", {"用户", "礼物", 3}},
        {R"({"type":"gift","count":2.5})", {"用户", "礼物", 1}},
        {R"({"type":"gift","count":0})", {"用户", "礼物", 0}},
        {R"({"type":"gift","count":-2})", {"用户", "礼物", -2}},
        {R"({"type":"gift","count":1e300})", {"用户", "礼物", 1}},
        {R"({"type":"gift","nickname":"丙"})", {"用户", "礼物", 1}},
        {R"({"username":"顶层","gift":{"gift_name":"玫瑰花"}})", {"用户", "玫瑰花", 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        std::optional<LiveWSMessage> message = parseLiveWSFrame(c.frame);
        ASSERT_TRUE(message && message->gift);
        EXPECT_EQ(*message->gift, c.content);
    }
}

TEST(LiveWSMessageTest, FramesWithoutAnObjectAreDropped) {
    // The first three are valid JSON without an object at the top; the last two do not parse. All
    // of them give an empty optional, not a message of unknown kind.
    for (const char* frame : {"[1,2]", "42", "\"danmaku\"", "{not json", ""}) {
        SCOPED_TRACE(frame);
        EXPECT_FALSE(parseLiveWSFrame(frame));
    }
}

// A frame is counted like any reply before its tree is built: a few megabytes of empty objects or
// lists (a socket message may hold 4 MiB) would otherwise build a tree thirty times their size.
TEST(LiveWSMessageTest, AFrameOfMoreValuesThanAReplyMayHoldIsDropped) {
    // A danmaku padded with zeros to `values` values: the object, its type, its content and the
    // padding list are four.
    const auto danmakuOf = [](std::size_t values) {
        std::string frame = R"({"type":"danmaku","content":"弹幕","padding":[)";
        // Adds values - 4 zeros: for 6 it appends "0" and ",0", and those two with the other four
        // make 6. Writing the test as i + 4 < values avoids an unsigned wrap-around for totals
        // below 4.
        for (std::size_t i = 0; i + 4 < values; ++i) frame += i ? ",0" : "0";
        return frame + "]}";
    };
    // The limit is inclusive: a frame of exactly that many values is read, and a single extra zero
    // makes the next one fail.
    const std::optional<LiveWSMessage> atTheLimit = parseLiveWSFrame(danmakuOf(JsonDocument::maxOutsideValues));
    ASSERT_TRUE(atTheLimit && atTheLimit->danmaku);
    EXPECT_EQ(atTheLimit->danmaku->content, "弹幕");
    EXPECT_FALSE(parseLiveWSFrame(danmakuOf(JsonDocument::maxOutsideValues + 1)));
}

} // namespace
