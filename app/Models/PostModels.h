#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Models/Coding/Coding.h"
#include "Models/UserModels.h"
#include "platform/core/Date.h"

// The community's content: posts, comments, and topics as lists and as a topic's own page.

// One post of the feed. Only "id" is required; the like and comment counters fall back to 0, as the
// server may leave out a count of nothing, and are always written. The top, hot and essence marks
// are read leniently (1 or true is yes) and never fail a post; a screen may change them on its own
// copy. The author travels twice: nested in `user` and flat in `authorName` and `authorAvatar`.
struct Post {
    int64_t id = 0;
    std::optional<int64_t> userId;
    std::optional<std::string> title;
    std::optional<std::string> content;
    std::optional<std::string> contentType;
    std::optional<std::vector<std::string>> images;
    std::optional<std::string> videoUrl;
    std::optional<int64_t> topicId;
    std::optional<int64_t> gameId;
    std::optional<int64_t> status;
    int64_t likeCount = 0;
    int64_t commentCount = 0;
    std::optional<int64_t> shareCount;
    std::optional<int64_t> viewCount;
    std::optional<bool> isTop;
    std::optional<bool> isHot;
    std::optional<bool> isEssence;
    std::optional<core::Date> createdAt;
    std::optional<core::Date> updatedAt;
    std::optional<UserItem> user;
    std::optional<std::string> authorAvatar;
    std::optional<std::string> authorName;
    std::optional<std::string> gameName;
    std::optional<std::string> coverImage;
};

Decoded<Post> readPost(JsonObjectReader& r);
void writePost(JsonObjectWriter& w, const Post& post);

// One comment on the post `postId`; a comment with a `parentId` answers that comment. Unlike a
// post's, a comment's like count stays none when the reply leaves it out.
struct Comment {
    int64_t id = 0;
    int64_t postId = 0;
    int64_t userId = 0;
    std::optional<int64_t> parentId;
    std::optional<int64_t> replyToUserId;
    std::optional<std::string> content;
    std::optional<int64_t> likeCount;
    std::optional<int64_t> status;
    std::optional<core::Date> createdAt;
    std::optional<UserItem> user;
    std::optional<std::string> username;
    std::optional<std::string> avatar;
};

Decoded<Comment> readComment(JsonObjectReader& r);
void writeComment(JsonObjectWriter& w, const Comment& comment);

// A topic as the topic lists show it. A missing name reads as empty text; the follow state is
// none until the reply gives it, and a screen may change it on its own copy.
struct TopicItem {
    int64_t id = 0;
    std::string name;
    std::optional<std::string> icon;
    std::optional<std::string> description;
    std::optional<int64_t> postCount;
    std::optional<int64_t> followerCount;
    std::optional<bool> isFollowing;
    std::optional<core::Date> createdAt;
};

Decoded<TopicItem> readTopicItem(JsonObjectReader& r);
void writeTopicItem(JsonObjectWriter& w, const TopicItem& topic);

// The page of one topic: unlike a topic of the lists, its counts and follow state always hold a value
// (a count the reply leaves out is 0, a follow state not followed) and are always written; it brings
// the topic's hot posts under the camel-case key "hotPosts". One broken hot post fails the page.
struct TopicDetailItem {
    int64_t id = 0;
    std::string name;
    std::optional<std::string> icon;
    std::optional<std::string> description;
    int64_t postCount = 0;
    int64_t followerCount = 0;
    bool isFollowing = false;
    std::optional<std::vector<Post>> hotPosts;
    std::optional<core::Date> createdAt;
};

Decoded<TopicDetailItem> readTopicDetailItem(JsonObjectReader& r);
void writeTopicDetailItem(JsonObjectWriter& w, const TopicDetailItem& topic);
