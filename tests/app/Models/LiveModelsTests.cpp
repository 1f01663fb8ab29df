/*
 * Decodes streams, rooms, categories and replays, and compares what they write back with parsed
 * JSON. A stream is lenient and needs only its id, filling the rest with defaults or leaving it
 * absent; rooms, categories and replays fail when a required member is missing or null. Flags have
 * their own rules: a number other than 1 reads as false instead of failing the record.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Models/LiveModels.h"

using nlohmann::json;

namespace {

// Turns written text back into a tree, so key order does not matter when outputs are compared.
json writtenLive(const std::string& text) { return json::parse(text); }

// A stream holding only its id, or nulls, takes every default: its viewer and like counts 0, written
// back with the rest.
TEST(LiveModelsTest, AStreamFillsItsDefaultsAndWritesThemBack) {
    struct Case {
        const char* text;
        int64_t viewers;
        int64_t likes;
    };
    // The last row sets one counter only: the viewers become 12 while the likes still default to
    // 0, so each falls back separately.
    const Case cases[] = {
        {R"({"id":5})", 0, 0},
        {R"({"id":5,"viewer_count":null,"like_count":null,"title":null})", 0, 0},
        {R"({"id":5,"viewer_count":12})", 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Decoded<LiveStreamItem> stream = decodeJson<LiveStreamItem>(c.text, readLiveStreamItem);
        ASSERT_TRUE(stream) << stream.error().description();
        EXPECT_EQ(stream->title, "");
        EXPECT_EQ(stream->streamerId, 0);
        EXPECT_EQ(stream->viewerCount, c.viewers);
        EXPECT_EQ(stream->likeCount, c.likes);
        EXPECT_FALSE(stream->isLive);
        EXPECT_FALSE(stream->tags);
        EXPECT_FALSE(stream->createdAt);
        // The six fixed members are the same for each row, and the two counters are filled in from
        // the case. Tags and the creation date are missing on purpose: they have no default, so an
        // absent one must add no key.
        json written = json::parse(R"({"id":5,"title":"","streamer":"","streamer_id":0,"status":0,"is_live":false})");
        written["viewer_count"] = c.viewers;
        written["like_count"] = c.likes;
        EXPECT_EQ(writtenLive(JsonObjectWriter::write(*stream, writeLiveStreamItem)), written);
    }
}

TEST(LiveModelsTest, StreamMembers) {
    struct Case {
        const char* json;
        bool reads;
        bool isLive;
    };
    // The live flag is true for 1 or true and false for 0, 2 or null, but "1" in quotes fails the
    // stream. A list is checked item by item, so the 2 among the tags fails the record, as does a
    // date with slashes.
    const Case cases[] = {
        {R"({"id":1,"is_live":1})", true, true},
        {R"({"id":1,"is_live":0})", true, false},
        {R"({"id":1,"is_live":2})", true, false},
        {R"({"id":1,"is_live":true})", true, true},
        {R"({"id":1,"is_live":null})", true, false},
        {R"({"id":1,"is_live":"1"})", false, false},
        {R"({"id":1,"title":null})", true, false},
        {R"({"id":1,"title":12})", false, false},
        {R"({"id":1,"viewer_count":"12"})", false, false},
        {R"({"id":1,"tags":["a",2]})", false, false},
        {R"({"id":1,"created_at":"2024/05/01"})", false, false},
        {R"({"title":"no id"})", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Decoded<LiveStreamItem> stream = decodeJson<LiveStreamItem>(c.json, readLiveStreamItem);
        ASSERT_EQ(stream.has_value(), c.reads);
        // Rows that must fail have nothing to compare; their isLive value is only a filler.
        if (stream) {
            EXPECT_EQ(stream->isLive, c.isLive);
        }
    }
}

TEST(LiveModelsTest, RoomRequiredMembersFollowFlagAndLiveState) {
    // Holds exactly the members a room requires, with status 1 making it live. Each case starts
    // from a copy, so a change cannot leak into the next one.
    const json room = {{"id", 8},     {"title", "t"},      {"user_id", 7},   {"username", "u"},
                       {"status", 1}, {"viewer_count", 5}, {"like_count", 2}};
    struct Case {
        const char* name;
        json patch;
        bool reads;
        bool followed;
        bool live;
    };
    // The follow flag is more forgiving than a stream's live flag: text or 1.5 reads as false and
    // does not fail the room. Live state follows the status number, so status 2 is not live even
    // when the status text says it is. In failing rows the last two values are fillers.
    const Case cases[] = {
        {"all optional members absent", json::object(), true, false, true},
        {"followed as 1", {{"is_followed", 1}}, true, true, true},
        {"followed as true", {{"is_followed", true}}, true, true, true},
        {"followed as 2", {{"is_followed", 2}}, true, false, true},
        {"followed as text", {{"is_followed", "yes"}}, true, false, true},
        {"followed as a fraction", {{"is_followed", 1.5}}, true, false, true},
        {"status 2 with a live text", {{"status", 2}, {"status_text", "直播中"}}, true, false, false},
        {"user name null", {{"username", nullptr}}, false, false, false},
        {"viewer count null", {{"viewer_count", nullptr}}, false, false, false},
        {"cover as a number", {{"cover_url", 3}}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json object = room;
        // The patch replaces or adds top-level members and cannot remove one; a null in it is
        // stored as null, which is how the missing-value rows are made.
        for (const auto& [key, value] : c.patch.items()) object[key] = value;
        Decoded<LiveRoomItem> read = decodeJson<LiveRoomItem>(object.dump(), readLiveRoomItem);
        ASSERT_EQ(read.has_value(), c.reads);
        // A refused room has no fields to look at, so the flag checks are skipped.
        if (!read) continue;
        EXPECT_EQ(read->isFollowed, c.followed);
        EXPECT_EQ(read->isLive(), c.live);
    }
}

TEST(LiveModelsTest, ARoomWritesItsRequiredMembersAndLeavesOutNone) {
    // The fields are filled by position, so inserting or reordering a member shifts the values
    // after it. The distinct numbers help to expose a swap: user 2, viewers 3 and likes 4 must
    // each come out under their own key.
    LiveRoomItem room{1,
                      "t",
                      std::nullopt,
                      2,
                      "u",
                      std::nullopt,
                      std::nullopt,
                      std::nullopt,
                      0,
                      std::nullopt,
                      std::nullopt,
                      std::nullopt,
                      std::nullopt,
                      3,
                      4,
                      std::nullopt,
                      std::nullopt,
                      true};
    // Status 0 is written because it is a required value, while the members set to std::nullopt
    // leave no key at all.
    EXPECT_EQ(writtenLive(JsonObjectWriter::write(room, writeLiveRoomItem)),
              json::parse(R"({"id":1,"title":"t","user_id":2,"username":"u","status":0,"viewer_count":3,
                              "like_count":4,"is_followed":true})"));
}

TEST(LiveModelsTest, CategoriesAndReplays) {
    Decoded<LiveCategoryItem> category = decodeJson<LiveCategoryItem>(R"({"id":1,"name":"A","sort_order":2,
                                                                          "live_count":null})",
                                                                      readLiveCategoryItem);
    ASSERT_TRUE(category);
    // A null live count stays absent and is not turned into 0, unlike the viewer count of a
    // stream, so writing the category leaves the key out.
    EXPECT_FALSE(category->liveCount);
    EXPECT_EQ(writtenLive(JsonObjectWriter::write(*category, writeLiveCategoryItem)),
              json::parse(R"({"id":1,"name":"A","sort_order":2})"));

    struct Case {
        const char* json;
        bool reads;
    };
    // The sort order must be a number, neither missing nor null. The live count may be missing,
    // but if present it must be whole and unquoted, so "3" and 2.5 both fail.
    const Case categories[] = {
        {R"({"id":1,"name":"A"})", false},
        {R"({"id":1,"name":"A","sort_order":null})", false},
        {R"({"id":1,"name":"A","sort_order":1,"live_count":"3"})", false},
        {R"({"id":1,"name":"A","sort_order":1,"live_count":2.5})", false},
    };
    for (const Case& c : categories) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(decodeJson<LiveCategoryItem>(c.json, readLiveCategoryItem).has_value(), c.reads);
    }

    const std::string replay = R"({"id":1,"title":"t","user_id":2,"username":"u","duration":60,"viewer_count":1,
                                   "like_count":0,"created_at":"2024-05-01 08:30:00","cover_url":null})";
    Decoded<LiveReplayItem> read = decodeJson<LiveReplayItem>(replay, readLiveReplayItem);
    ASSERT_TRUE(read) << read.error().description();
    // A null cover reads as absent, and the write below then omits it together with the replay URL
    // that was never given.
    EXPECT_FALSE(read->coverUrl);
    json out = writtenLive(JsonObjectWriter::write(*read, writeLiveReplayItem));
    EXPECT_FALSE(out.contains("cover_url"));
    EXPECT_FALSE(out.contains("replay_url"));

    // These rows lack the creation date, give a duration of 12.5 where a whole number is needed,
    // and lack the viewer count. The last would read as 0 in a stream but fails a replay.
    const Case replays[] = {
        {R"({"id":1,"title":"t","user_id":2,"username":"u","duration":60,"viewer_count":1,"like_count":0})", false},
        {R"({"id":1,"title":"t","user_id":2,"username":"u","duration":12.5,"viewer_count":1,"like_count":0,
             "created_at":"2024-05-01"})",
         false},
        {R"({"id":1,"title":"t","user_id":2,"username":"u","duration":60,"like_count":0,"created_at":"2024-05-01"})",
         false},
    };
    for (const Case& c : replays) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(decodeJson<LiveReplayItem>(c.json, readLiveReplayItem).has_value(), c.reads);
    }
}

} // namespace
