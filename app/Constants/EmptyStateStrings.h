/*
 * Holds user-visible Chinese texts as compile-time pointers to string literals, grouped by the
 * kind of screen that shows them. Being inline, each constant is one shared object however many
 * sources include the header.
 */
#pragma once

// The fixed texts of empty states: lists with nothing in them, verification states and failed
// loads, worded the same on every screen.
namespace EmptyStateStrings {

// Content lists
inline constexpr const char* noPosts = "暂无内容，快去发布吧";
inline constexpr const char* noHotPosts = "暂无热门内容";
inline constexpr const char* noRecommendPosts = "暂无推荐内容";
// Says that the people followed have not posted yet; noFollowing below is the text for following
// nobody.
inline constexpr const char* noFollowingPosts = "关注的人还没发布内容";
// Addresses the reader as "you", so it suits only the user's own list.
inline constexpr const char* noMyPosts = "你还没有发布内容";
inline constexpr const char* noTeamPosts = "暂无组队信息";

// Search
inline constexpr const char* noSearchResults = "未找到相关内容";

// Messages
inline constexpr const char* noMessages = "暂无消息";
inline constexpr const char* noNotifications = "暂无通知";
inline constexpr const char* noChats = "暂无聊天记录";
inline constexpr const char* noSystemMessages = "暂无系统消息";

// Personal lists
inline constexpr const char* noFavorites = "暂无收藏";
inline constexpr const char* noLikes = "暂无点赞内容";
inline constexpr const char* noFollowing = "暂无关注";
inline constexpr const char* noFollowers = "暂无粉丝";
inline constexpr const char* noFriends = "暂无好友";
inline constexpr const char* noTeams = "暂无组队";

// Catalogues and records
inline constexpr const char* noGifts = "暂无礼包";
inline constexpr const char* noGames = "暂无游戏";
inline constexpr const char* noGameTools = "暂无工具";
inline constexpr const char* noActivities = "暂无活动";
inline constexpr const char* noHistory = "暂无浏览记录";
inline constexpr const char* noAchievements = "暂无成就";
inline constexpr const char* noOrders = "暂无订单";
inline constexpr const char* noTasks = "暂无任务";

// Verification states
inline constexpr const char* noAuth = "暂未认证，点击申请认证";
inline constexpr const char* authPending = "认证审核中，请耐心等待";
// Rejected and expired both ask the user to apply again and differ only in the reason given.
inline constexpr const char* authRejected = "认证未通过，请重新申请";
inline constexpr const char* authExpired = "认证已过期，请重新申请";

// Errors and retry
inline constexpr const char* networkError = "网络异常，请检查网络后重试";
// This text and timeoutError match their namesakes in ToastMessages word for word, but they are
// separate literals, so a rewording has to be made in both places.
inline constexpr const char* serverError = "服务器异常，请稍后重试";
inline constexpr const char* timeoutError = "请求超时，请稍后重试";
inline constexpr const char* loadingFailed = "加载失败，请重试";
inline constexpr const char* dataEmpty = "暂无数据";
// A prompt to tap and retry, not a description of a state.
inline constexpr const char* tryAgain = "点击重试";

} // namespace EmptyStateStrings
