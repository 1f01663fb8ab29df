#include <gtest/gtest.h>

#include "Models/PostModels.h"
#include "RecordReading.h"

using namespace recordreading;
using nlohmann::json;

namespace {

// A count left out is not known, which is not 0: it reads none and is written as left out.
TEST(PostModelsTest, APostNeedsOnlyItsIdAndCountsLeftOutAreNotKnown) {
    struct Case {
        const char* text;
        std::optional<int64_t> count;
        json written;
    };
    const Case cases[] = {
        {R"({"id":5})", std::nullopt, {{"id", 5}}},
        {R"({"id":5,"like_count":null,"comment_count":null})", std::nullopt, {{"id", 5}}},
        {R"({"id":5,"like_count":0,"comment_count":0})", 0, {{"id", 5}, {"like_count", 0}, {"comment_count", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto post = readRecord<Post>(c.text, readPost);
        ASSERT_TRUE(post);
        EXPECT_EQ(post->likeCount, c.count);
        EXPECT_EQ(post->commentCount, c.count);
        EXPECT_FALSE(post->title || post->user || post->isTop || post->createdAt);
        EXPECT_EQ(writtenRecord(*post, writePost), c.written);
    }
}

TEST(PostModelsTest, MarksAreReadLenientlyAndWrittenAsBooleans) {
    struct Case {
        const char* member;
        std::optional<bool> isTop;
    };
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
        if (topic) {
            EXPECT_EQ(topic->isFollowing, row.isFollowing);
        }
    }
    auto unnamed = readRecord<TopicItem>(R"({"id":3})", readTopicItem);
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(writtenRecord(*unnamed, writeTopicItem), json({{"id", 3}, {"name", ""}}));
    EXPECT_FALSE(readRecord<TopicItem>(R"({"id":3,"post_count":"12"})", readTopicItem));
}

TEST(PostModelsTest, TopicDetailLeftWithoutItsCountsAndFollowStateKnowsNone) {
    auto topic = readRecord<TopicDetailItem>(R"({"id":3})", readTopicDetailItem);
    ASSERT_TRUE(topic);
    EXPECT_FALSE(topic->isFollowing);
    EXPECT_FALSE(topic->postCount);
    EXPECT_FALSE(topic->followerCount);
    EXPECT_FALSE(topic->hotPosts);
    EXPECT_EQ(writtenRecord(*topic, writeTopicDetailItem), json({{"id", 3}, {"name", ""}}));
    auto told = readRecord<TopicDetailItem>(R"({"id":3,"post_count":0,"follower_count":4,"is_following":false})",
                                            readTopicDetailItem);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->postCount, 0);
    EXPECT_EQ(told->followerCount, 4);
    EXPECT_EQ(told->isFollowing, false);

    auto empty = readRecord<TopicDetailItem>(R"({"id":3,"hotPosts":[]})", readTopicDetailItem);
    ASSERT_TRUE(empty && empty->hotPosts);
    EXPECT_TRUE(empty->hotPosts->empty());
    EXPECT_EQ(writtenRecord(*empty, writeTopicDetailItem)["hotPosts"], json::array());

    expectReadOutcomes<TopicDetailItem>(readTopicDetailItem,
                                        {
                                            {R"({"id":3,"hotPosts":[{"id":1},{"title":"x"},{"id":2}]})", false},
                                            {R"({"id":3,"hotPosts":{}})", false},
                                        });
}

} // namespace
