/*
 * Checks how posts, comments, topics and topic details are read from JSON text and written back.
 * The main thread is how each record treats a missing, null or wrongly typed member: it can take a
 * default, stay none or fail the record, and the same kind of member differs between types. Most
 * tests run a table of JSON snippets through a reader, then compare the fields and the complete
 * written object, so that a default and a none can be told apart.
 */
#include <gtest/gtest.h>

#include <optional>

#include "Models/PostModels.h"
#include "RecordReading.h"

using namespace recordreading;
using nlohmann::json;

namespace {

// The like and comment counts fall back to 0 when the reply leaves them out or sends null, and are
// always written back.
TEST(PostModelsTest, APostNeedsOnlyItsIdAndCountsDefaultToZero) {
    struct Case {
        const char* text;
        int64_t likes;
        int64_t comments;
    };
    // The rows for missing, null and an explicit 0 expect the same result. The last row mixes 12
    // with null to show that the two counts fall back independently.
    const Case cases[] = {
        {R"({"id":5})", 0, 0},
        {R"({"id":5,"like_count":null,"comment_count":null})", 0, 0},
        {R"({"id":5,"like_count":0,"comment_count":0})", 0, 0},
        {R"({"id":5,"like_count":12,"comment_count":null})", 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto post = readRecord<Post>(c.text, readPost);
        ASSERT_TRUE(post);
        EXPECT_EQ(post->likeCount, c.likes);
        EXPECT_EQ(post->commentCount, c.comments);
        // Each operand is tested for presence, not for its value: an isTop holding false would
        // make this check fail just as true would.
        EXPECT_FALSE(post->title || post->user || post->isTop || post->createdAt || post->shareCount);
        // Comparing the whole object shows that nothing beyond the id and the two counts is
        // written for members that are none.
        EXPECT_EQ(writtenRecord(*post, writePost),
                  json({{"id", 5}, {"like_count", c.likes}, {"comment_count", c.comments}}));
    }
}

TEST(PostModelsTest, MarksAreReadLenientlyAndWrittenAsBooleans) {
    struct Case {
        const char* member;
        std::optional<bool> isTop;
    };
    // There are three outcomes here. 1 and true give true; false and other whole numbers such as 2
    // and -1 give false; text, a fraction, a list and null give none.
    const Case cases[] = {
        {"1", true},
        {"0", false},
        {"2", false},
        {"-1", false},
        {"true", true},
        {"false", false},
        {"\"1\"", std::nullopt},
        {"1.5", std::nullopt},
        {"[1]", std::nullopt},
        {"null", std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.member);
        auto post = readRecord<Post>(std::string(R"({"id":5,"is_top":)") + row.member + "}", readPost);
        ASSERT_TRUE(post) << "a mark never fails the post";
        // Both sides are optionals, so none and false are different results: 1.5 read as false
        // would fail here.
        EXPECT_EQ(post->isTop, row.isTop);
        const json written = writtenRecord(*post, writePost);
        if (row.isTop) {
            EXPECT_EQ(written["is_top"], *row.isTop);
        } else {
            EXPECT_FALSE(written.contains("is_top"));
        }
    }
}

TEST(PostModelsTest, WhatFailsAPost) {
    // An author needs its own id, so a user object with just a nickname fails the post, and
    // author_name does not make up for it. One number among the images fails the post as well. A
    // null user is accepted, and so is a time with a zone offset.
    expectReadOutcomes<Post>(readPost,
                             {
                                 {R"({"title":"no id"})", false},
                                 {R"({"id":5,"like_count":"12"})", false},
                                 {R"({"id":5,"images":["a.png",3]})", false},
                                 {R"({"id":5,"created_at":"yesterday"})", false},
                                 {R"({"id":5,"author_name":"夜行者","user":{"nickname":"夜行者"}})", false},
                                 {R"({"id":5,"user":null,"images":[]})", true},
                                 {R"({"id":5,"user":{"id":7},"created_at":"2024-05-01T08:30:00+0800"})", true},
                             });
}

TEST(PostModelsTest, CommentsNeedTheirThreeIds) {
    // An empty user object fails the comment because it has no id, even though user_id is given
    // beside it.
    expectReadOutcomes<Comment>(readComment, {
                                                 {R"({"id":1,"post_id":5,"user_id":7})", true},
                                                 {R"({"id":1,"user_id":7})", false},
                                                 {R"({"id":1,"post_id":5,"user_id":7,"user":{}})", false},
                                                 {R"({"id":1,"post_id":5,"user_id":7,"content":3})", false},
                                             });
    auto reply = readRecord<Comment>(R"({"id":1,"post_id":5,"user_id":7,"parent_id":null})", readComment);
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->parentId);
    EXPECT_FALSE(reply->likeCount) << "unlike a post's, a comment's like count stays none";
}

// Text fails the topic here, where a post's is_top would turn it into none. Missing and null stay
// none instead of becoming false, so callers can tell an unknown state from not following.
TEST(PostModelsTest, TopicFollowStateIsStrict) {
    struct Case {
        const char* member; // nullptr: absent
        bool reads;
        std::optional<bool> isFollowing;
    };
    const Case cases[] = {
        {"1", true, true},
        {"0", true, false},
        {"2", true, false},
        {"true", true, true},
        {nullptr, true, std::nullopt},
        {"null", true, std::nullopt},
        {"\"yes\"", false, std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.member ? row.member : "absent");
        std::string text = row.member ? std::string(R"({"id":3,"is_following":)") + row.member + "}" : R"({"id":3})";
        auto topic = readRecord<TopicItem>(text, readTopicItem);
        ASSERT_EQ(topic.has_value(), row.reads);
        // The failing row yields no topic, so its fields must not be touched; the assertion above
        // has already compared the outcome.
        if (topic) {
            EXPECT_EQ(topic->isFollowing, row.isFollowing);
        }
    }
    auto unnamed = readRecord<TopicItem>(R"({"id":3})", readTopicItem);
    ASSERT_TRUE(unnamed);
    // A missing name becomes empty text and is written, while the missing counts and follow state
    // leave no key behind.
    EXPECT_EQ(writtenRecord(*unnamed, writeTopicItem), json({{"id", 3}, {"name", ""}}));
    EXPECT_FALSE(readRecord<TopicItem>(R"({"id":3,"post_count":"12"})", readTopicItem));
}

// Unlike a topic of the lists, a topic detail always holds its counts and follow state: left out or
// null they read 0 and not followed, and all three are written back.
TEST(PostModelsTest, TopicDetailCountsAndFollowStateTakeTheirDefaults) {
    struct Case {
        const char* text;
        std::optional<json> written; // none: the detail fails to read
    };
    // Each row lists just the three members with defaults. The row with post_count 9 and
    // is_following 2 mixes the rules: 9 is kept, the missing follower count becomes 0 and 2 reads
    // as not followed.
    const Case cases[] = {
        {R"({"id":3})", json({{"post_count", 0}, {"follower_count", 0}, {"is_following", false}})},
        {R"({"id":3,"post_count":null,"follower_count":null,"is_following":null})",
         json({{"post_count", 0}, {"follower_count", 0}, {"is_following", false}})},
        {R"({"id":3,"post_count":0,"follower_count":4,"is_following":1})",
         json({{"post_count", 0}, {"follower_count", 4}, {"is_following", true}})},
        {R"({"id":3,"post_count":9,"is_following":2})",
         json({{"post_count", 9}, {"follower_count", 0}, {"is_following", false}})},
        {R"({"id":3,"is_following":"yes"})", std::nullopt},
        {R"({"id":3,"post_count":"9"})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto topic = readRecord<TopicDetailItem>(c.text, readTopicDetailItem);
        ASSERT_EQ(topic.has_value(), c.written.has_value());
        // For the two failing rows there is no expected object to dereference, so the loop must
        // move on before reaching the comparisons.
        if (!topic) continue;
        EXPECT_FALSE(topic->hotPosts);
        // Works on a copy and adds the id and the empty name that all successful rows share, which
        // gives the complete expected output.
        json written = *c.written;
        written["id"] = 3;
        written["name"] = "";
        EXPECT_EQ(writtenRecord(*topic, writeTopicDetailItem), written);
        EXPECT_EQ(topic->postCount, written["post_count"]);
        EXPECT_EQ(topic->followerCount, written["follower_count"]);
        EXPECT_EQ(topic->isFollowing, written["is_following"]);
    }

    // The key is hotPosts in camel case, unlike its neighbours. An empty list is kept as a list
    // and written as [], while a missing one stays none.
    auto empty = readRecord<TopicDetailItem>(R"({"id":3,"hotPosts":[]})", readTopicDetailItem);
    ASSERT_TRUE(empty && empty->hotPosts);
    EXPECT_TRUE(empty->hotPosts->empty());
    EXPECT_EQ(writtenRecord(*empty, writeTopicDetailItem)["hotPosts"], json::array());

    // One unreadable post in the middle fails the whole detail; it is not dropped to leave posts 1
    // and 2.
    expectReadOutcomes<TopicDetailItem>(readTopicDetailItem,
                                        {
                                            {R"({"id":3,"hotPosts":[{"id":1},{"title":"x"},{"id":2}]})", false},
                                            {R"({"id":3,"hotPosts":{}})", false},
                                        });
}

} // namespace
