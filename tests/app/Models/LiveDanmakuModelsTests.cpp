/*
 * Decodes live-room chat, gift, ranking and request JSON through decodeJson and parses the output
 * of JsonObjectWriter for comparison. Records that describe something existing refuse input
 * lacking a required member, while request bodies fill several members with defaults. In both
 * groups a value of the wrong kind fails the decode and does not fall back to the default.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Models/LiveDanmakuModels.h"
#include "Models/LiveRequestModels.h"

using nlohmann::json;

namespace {

// Parsing the written text makes the comparisons independent of key order and spacing.
json written(const std::string& text) { return json::parse(text); }

// One input text and whether it should decode; the text also serves as the trace label when a row
// fails.
struct Case {
    const char* json;
    bool reads;
};

TEST(LiveDanmakuModelsTest, RequiredMembersHaveNoDefaults) {
    // Colour may be null, but type and created_at must be there, and a date written as 05/01/2024
    // is refused where 2024-05-01 is accepted.
    const Case danmaku[] = {
        {R"({"id":1,"user_id":2,"username":"u","content":"c","type":"t","color":null,"created_at":"2024-05-01"})",
         true},
        {R"({"id":1,"user_id":2,"username":"u","content":"c","created_at":"2024-05-01"})", false},
        {R"({"id":1,"user_id":2,"username":"u","content":"c","type":"t"})", false},
        {R"({"id":1,"user_id":2,"username":"u","content":"c","type":"t","created_at":"05/01/2024"})", false},
    };
    for (const Case& c : danmaku) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(decodeJson<LiveDanmakuItem>(c.json, readLiveDanmakuItem).has_value(), c.reads);
    }
    // The points price is whole, so 100.5 fails, while the ordinary price is an amount and takes
    // 10 as readily as a fraction.
    const Case gifts[] = {
        {R"({"id":1,"name":"n","price":10,"points_price":100,"effect_type":"e"})", true},
        {R"({"id":1,"name":"n","price":10,"points_price":100})", false},
        {R"({"id":1,"name":"n","price":10,"points_price":100.5,"effect_type":"e"})", false},
    };
    for (const Case& c : gifts) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(decodeJson<LiveGiftItem>(c.json, readLiveGiftItem).has_value(), c.reads);
    }
    // A null rank counts as missing and fails the row; it is not read as rank 0.
    const Case rankings[] = {
        {R"({"id":1,"user_id":2,"username":"u","score":7,"rank":1,"type":"t"})", true},
        {R"({"id":1,"user_id":2,"username":"u","score":7,"rank":null,"type":"t"})", false},
    };
    for (const Case& c : rankings) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(decodeJson<LiveRankingItem>(c.json, readLiveRankingItem).has_value(), c.reads);
    }
    // The two rows differ only in the quotes around the count, which pins the failure on that
    // member. Here created_at also carries a time of day.
    const Case sends[] = {
        {R"({"id":1,"gift_id":2,"gift_name":"g","sender_id":3,"sender_name":"s","count":2,"total_price":20,
             "created_at":"2024-05-01 08:30:00"})",
         true},
        {R"({"id":1,"gift_id":2,"gift_name":"g","sender_id":3,"sender_name":"s","count":"2","total_price":20,
             "created_at":"2024-05-01 08:30:00"})",
         false},
    };
    for (const Case& c : sends) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(decodeJson<LiveGiftSendItem>(c.json, readLiveGiftSendItem).has_value(), c.reads);
    }
}

TEST(LiveDanmakuModelsTest, WholeAmountsReadAndOptionalsStayOut) {
    Decoded<LiveGiftItem> gift = decodeJson<LiveGiftItem>(
        R"({"id":1,"name":"n","price":10,"points_price":100,"effect_type":"e"})", readLiveGiftItem);
    ASSERT_TRUE(gift);
    EXPECT_EQ(gift->price, 10.0);
    EXPECT_FALSE(gift->iconUrl);
    EXPECT_FALSE(gift->animation);

    Decoded<LiveGiftSendItem> send = decodeJson<LiveGiftSendItem>(
        R"({"id":1,"gift_id":2,"gift_name":"g","sender_id":3,"sender_name":"s","count":2,"total_price":20,
            "created_at":"2024-05-01 08:30:00"})",
        readLiveGiftSendItem);
    ASSERT_TRUE(send);
    json out = written(JsonObjectWriter::write(*send, writeLiveGiftSendItem));
    // Eight keys match the eight members supplied; the gift icon and sender avatar were absent and
    // stay out.
    EXPECT_EQ(out.size(), 8u);
    EXPECT_FALSE(out.contains("gift_icon"));
    EXPECT_FALSE(out.contains("sender_avatar"));
}

// For this record a missing type and type 0 are different states, so the type must stay optional.
// Defaulting it to 0 would add a type key to the output of a record that had none.
TEST(LiveDanmakuModelsTest, EnhancedRoomDanmakuKeepsNoKindApartFromZero) {
    Decoded<DanmakuItem> bare = decodeJson<DanmakuItem>(R"({"id":1,"content":"","type":null})", readDanmakuItem);
    ASSERT_TRUE(bare);
    // Content is required but may be empty: "" reads, whereas leaving the key out fails below.
    EXPECT_EQ(bare->content, "");
    EXPECT_FALSE(bare->type);
    EXPECT_EQ(written(JsonObjectWriter::write(*bare, writeDanmakuItem)), json::parse(R"({"id":1,"content":""})"));

    Decoded<DanmakuItem> zero = decodeJson<DanmakuItem>(R"({"id":1,"content":"c","type":0})", readDanmakuItem);
    ASSERT_TRUE(zero);
    // An empty optional does not compare equal to 0, so this also proves that a type is present.
    EXPECT_EQ(zero->type, 0);
    EXPECT_TRUE(written(JsonObjectWriter::write(*zero, writeDanmakuItem)).contains("type"));

    EXPECT_FALSE(decodeJson<DanmakuItem>(R"({"id":1})", readDanmakuItem));
    EXPECT_FALSE(decodeJson<DanmakuItem>(R"({"id":1,"content":"c","user_id":"7"})", readDanmakuItem));
}

// Unlike DanmakuItem, the send request turns a missing type into 0 and missing content into "".
TEST(LiveDanmakuModelsTest, RequestBodiesTakeTheirDefaults) {
    Decoded<SendDanmakuRequest> danmaku = decodeJson<SendDanmakuRequest>("{}", readSendDanmakuRequest);
    ASSERT_TRUE(danmaku);
    EXPECT_EQ(danmaku->content, "");
    EXPECT_EQ(danmaku->type, 0);

    // A missing count and a null one both mean one gift.
    for (const char* text : {R"({"gift_id":2})", R"({"gift_id":2,"count":null})"}) {
        Decoded<SendGiftRequest> gift = decodeJson<SendGiftRequest>(text, readSendGiftRequest);
        ASSERT_TRUE(gift) << text;
        EXPECT_EQ(gift->count, 1);
    }
    // The default of 1 covers absence only: "3" in quotes fails. The gift id has no default, so a
    // body without it fails too.
    EXPECT_FALSE(decodeJson<SendGiftRequest>(R"({"gift_id":2,"count":"3"})", readSendGiftRequest));
    EXPECT_FALSE(decodeJson<SendGiftRequest>(R"({"count":3})", readSendGiftRequest));

    Decoded<CreateLiveRoomRequest> room =
        decodeJson<CreateLiveRoomRequest>(R"({"category_id":3})", readCreateLiveRoomRequest);
    ASSERT_TRUE(room);
    EXPECT_EQ(room->title, "");
    EXPECT_FALSE(room->isPrivate);
    // Defaults are written out explicitly, so the body carries an empty title and a false flag
    // even though only the category was given.
    EXPECT_EQ(written(JsonObjectWriter::write(*room, writeCreateLiveRoomRequest)),
              json::parse(R"({"title":"","category_id":3,"is_private":false})"));
    // The privacy flag takes a real boolean and refuses 1, unlike the live flag of a stream, which
    // accepts numbers.
    EXPECT_FALSE(decodeJson<CreateLiveRoomRequest>(R"({"category_id":3,"is_private":1})", readCreateLiveRoomRequest));
    EXPECT_FALSE(decodeJson<CreateLiveRoomRequest>(R"({"title":"t"})", readCreateLiveRoomRequest));
}

} // namespace
