/*
 * Converts posts, comments, topics and topic details between JSON objects and records. Posts and
 * comments read their author through the user model's functions, and a topic detail reads its hot
 * posts through readPost, so a change to the post keys also affects topic details. Whether a gap
 * survives depends on the record: an optional field stays absent and is left out again, while a
 * defaulted one is written like a received value.
 */
#include "Models/PostModels.h"

#include <utility>

// Only the id is demanded. The like and comment counts fall back to 0, and the remaining fields
// may be absent.
Decoded<Post> readPost(JsonObjectReader& r) {
    Post post;
    r.required("id", post.id);
    r.optional("user_id", post.userId);
    r.optional("title", post.title);
    r.optional("content", post.content);
    r.optional("content_type", post.contentType);
    r.optional("images", post.images);
    r.optional("video_url", post.videoUrl);
    r.optional("topic_id", post.topicId);
    r.optional("game_id", post.gameId);
    r.optional("status", post.status);
    // These two counts are plain numbers, so a missing one cannot be told from a real 0; the share
    // and view counts below keep that difference.
    r.defaulted("like_count", post.likeCount, 0);
    r.defaulted("comment_count", post.commentCount, 0);
    r.optional("share_count", post.shareCount);
    r.optional("view_count", post.viewCount);
    // No fallback is passed for these three flags: they can stay absent, and writePost then omits
    // them.
    r.lenientFlag("is_top", post.isTop);
    r.lenientFlag("is_hot", post.isHot);
    r.lenientFlag("is_essence", post.isEssence);
    r.optional("created_at", post.createdAt);
    r.optional("updated_at", post.updatedAt);
    // The nested profile and the flat "author_name" and "author_avatar" are read independently.
    // Neither fills in the other, so a post may carry one, both or none.
    r.optional("user", post.user, readUserItem);
    r.optional("author_avatar", post.authorAvatar);
    r.optional("author_name", post.authorName);
    r.optional("game_name", post.gameName);
    r.optional("cover_image", post.coverImage);
    return r.finish(std::move(post));
}

void writePost(JsonObjectWriter& w, const Post& post) {
    w.always("id", post.id);
    w.whenPresent("user_id", post.userId);
    w.whenPresent("title", post.title);
    w.whenPresent("content", post.content);
    w.whenPresent("content_type", post.contentType);
    w.whenPresent("images", post.images);
    w.whenPresent("video_url", post.videoUrl);
    w.whenPresent("topic_id", post.topicId);
    w.whenPresent("game_id", post.gameId);
    w.whenPresent("status", post.status);
    // Written even when the reader supplied the 0: a post received as only an id goes out with the
    // id and both counts.
    w.always("like_count", post.likeCount);
    w.always("comment_count", post.commentCount);
    w.whenPresent("share_count", post.shareCount);
    w.whenPresent("view_count", post.viewCount);
    w.whenPresent("is_top", post.isTop);
    w.whenPresent("is_hot", post.isHot);
    w.whenPresent("is_essence", post.isEssence);
    w.whenPresent("created_at", post.createdAt);
    w.whenPresent("updated_at", post.updatedAt);
    // Pairs with readUserItem in readPost; the two have to agree on the keys of a user.
    w.whenPresent("user", post.user, writeUserItem);
    w.whenPresent("author_avatar", post.authorAvatar);
    w.whenPresent("author_name", post.authorName);
    w.whenPresent("game_name", post.gameName);
    w.whenPresent("cover_image", post.coverImage);
}

// Stricter than a post: the post and user ids are demanded too, so a comment names its post and
// author even without a nested profile.
Decoded<Comment> readComment(JsonObjectReader& r) {
    Comment comment;
    r.required("id", comment.id);
    r.required("post_id", comment.postId);
    r.required("user_id", comment.userId);
    // An absent parent stays absent and is not turned into 0. The user replied to is a separate
    // field, not checked against the parent.
    r.optional("parent_id", comment.parentId);
    r.optional("reply_to_user_id", comment.replyToUserId);
    r.optional("content", comment.content);
    // Optional here, although a post's like count defaults to 0; code handling both has to allow
    // for a comment without a count.
    r.optional("like_count", comment.likeCount);
    r.optional("status", comment.status);
    r.optional("created_at", comment.createdAt);
    r.optional("user", comment.user, readUserItem);
    r.optional("username", comment.username);
    r.optional("avatar", comment.avatar);
    return r.finish(std::move(comment));
}

// The three ids are written each time; the rest appears only if the comment holds it.
void writeComment(JsonObjectWriter& w, const Comment& comment) {
    w.always("id", comment.id);
    w.always("post_id", comment.postId);
    w.always("user_id", comment.userId);
    w.whenPresent("parent_id", comment.parentId);
    w.whenPresent("reply_to_user_id", comment.replyToUserId);
    w.whenPresent("content", comment.content);
    w.whenPresent("like_count", comment.likeCount);
    w.whenPresent("status", comment.status);
    w.whenPresent("created_at", comment.createdAt);
    w.whenPresent("user", comment.user, writeUserItem);
    w.whenPresent("username", comment.username);
    w.whenPresent("avatar", comment.avatar);
}

// The short form of a topic, which leaves gaps in the counts and the follow state visible;
// readTopicDetailItem fills the same gaps with 0 and false.
Decoded<TopicItem> readTopicItem(JsonObjectReader& r) {
    TopicItem topic;
    r.required("id", topic.id);
    // A topic without a name is kept, with empty text, so a screen may have to show a blank name.
    r.defaulted("name", topic.name, "");
    r.optional("icon", topic.icon);
    r.optional("description", topic.description);
    r.optional("post_count", topic.postCount);
    r.optional("follower_count", topic.followerCount);
    // With no fallback, a missing follow state stays unknown instead of reading as not following.
    r.strictFlag("is_following", topic.isFollowing);
    r.optional("created_at", topic.createdAt);
    return r.finish(std::move(topic));
}

void writeTopicItem(JsonObjectWriter& w, const TopicItem& topic) {
    w.always("id", topic.id);
    w.always("name", topic.name);
    w.whenPresent("icon", topic.icon);
    w.whenPresent("description", topic.description);
    w.whenPresent("post_count", topic.postCount);
    w.whenPresent("follower_count", topic.followerCount);
    // Left out when unknown, so writing a topic does not claim that the user is not following it.
    w.whenPresent("is_following", topic.isFollowing);
    w.whenPresent("created_at", topic.createdAt);
}

// Shares its keys with the short form apart from the hot posts, but its counts and follow state
// are plain values.
Decoded<TopicDetailItem> readTopicDetailItem(JsonObjectReader& r) {
    TopicDetailItem topic;
    r.required("id", topic.id);
    r.defaulted("name", topic.name, "");
    r.optional("icon", topic.icon);
    r.optional("description", topic.description);
    r.defaulted("post_count", topic.postCount, 0);
    r.defaulted("follower_count", topic.followerCount, 0);
    // The false passed here is what separates this from readTopicItem: a missing state becomes
    // "not following".
    r.strictFlag("is_following", topic.isFollowing, false);
    // The key is "hotPosts", in camel case unlike its neighbours; the writer has to use the same
    // spelling. Each element is read by readPost.
    r.optional("hotPosts", topic.hotPosts, readPost);
    r.optional("created_at", topic.createdAt);
    return r.finish(std::move(topic));
}

// For {"id": 7} the output holds the id, an empty name, two zero counts and a false follow state;
// the other keys are left out.
void writeTopicDetailItem(JsonObjectWriter& w, const TopicDetailItem& topic) {
    w.always("id", topic.id);
    w.always("name", topic.name);
    w.whenPresent("icon", topic.icon);
    w.whenPresent("description", topic.description);
    w.always("post_count", topic.postCount);
    w.always("follower_count", topic.followerCount);
    w.always("is_following", topic.isFollowing);
    // The check comes before the dereference because the list may be absent. An absent list drops
    // the key, while an empty one is still written as a list.
    if (topic.hotPosts) w.always("hotPosts", *topic.hotPosts, writePost);
    w.whenPresent("created_at", topic.createdAt);
}
