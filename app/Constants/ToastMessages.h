/*
 * Supplies short Chinese notices as inline compile-time constants, grouped by outcome and topic.
 * They are complete sentences or phrases without placeholders, so nothing has to be formatted in
 * before display. Several names also occur in EmptyStateStrings, which makes the namespace
 * qualifier matter where both are used.
 */
#pragma once

// The fixed texts of toasts, the short notices after an action. Note the few whose text differs
// from what the name suggests: logoutSuccess reads "退出登录", contentReported "举报成功" and
// giftNotStarted "活动尚未开始".
namespace ToastMessages {

// Successes
inline constexpr const char* publishSuccess = "发布成功";
inline constexpr const char* likeSuccess = "点赞成功";
inline constexpr const char* favoriteSuccess = "收藏成功";
inline constexpr const char* commentSuccess = "评论成功";
inline constexpr const char* forwardSuccess = "转发成功";
inline constexpr const char* followSuccess = "关注成功";
inline constexpr const char* unfollowSuccess = "取消关注成功";
inline constexpr const char* saveSuccess = "保存成功";
inline constexpr const char* modifySuccess = "修改成功";
// Says that the setting has taken effect, not merely that it was saved; saveSuccess covers the
// latter.
inline constexpr const char* settingSuccess = "设置生效";
inline constexpr const char* checkInSuccess = "签到成功";
inline constexpr const char* verifySuccess = "认证成功";
inline constexpr const char* logoutSuccess = "退出登录";

// Failures of an action
inline constexpr const char* publishFailed = "发布失败";
inline constexpr const char* likeFailed = "点赞失败";
inline constexpr const char* favoriteFailed = "收藏失败";
inline constexpr const char* commentFailed = "评论失败";
inline constexpr const char* followFailed = "关注失败";
inline constexpr const char* unfollowFailed = "取消关注失败";
inline constexpr const char* saveFailed = "保存失败";
inline constexpr const char* modifyFailed = "修改失败";
inline constexpr const char* deleteFailed = "删除失败";
inline constexpr const char* copyFailed = "复制失败";
inline constexpr const char* shareFailed = "分享失败";
inline constexpr const char* uploadFailed = "上传失败";

// Network and server
inline constexpr const char* networkError = "网络异常，请检查网络";
// Names no cause, so it fits failures that the more specific texts around it do not describe.
inline constexpr const char* requestFail = "请求失败，请稍后重试";
inline constexpr const char* serverError = "服务器异常，请稍后重试";
inline constexpr const char* timeoutError = "请求超时，请稍后重试";
// States that there is no connection at all, while networkError reports a network problem and asks
// the user to check it.
inline constexpr const char* noNetwork = "暂无网络连接";

// Access
inline constexpr const char* loginRequired = "请先登录";
// Asks for real-name verification, a step beyond the sign-in that loginRequired asks for.
inline constexpr const char* verifyRealNameRequired = "请先完成实名认证";
inline constexpr const char* noPermission = "暂无权限";
inline constexpr const char* accountFrozen = "账号已被冻结";
// Banned, as distinct from frozen above; the two texts tell the user about different account
// states.
inline constexpr const char* accountBanned = "账号已被封禁";

// Input checks
inline constexpr const char* inputEmpty = "请输入内容";
// This text and the three after it complain about the format only, so they do not fit a value that
// is well formed but already taken or wrong.
inline constexpr const char* usernameInvalid = "用户名格式不正确";
inline constexpr const char* passwordInvalid = "密码格式不正确";
inline constexpr const char* phoneInvalid = "手机号格式不正确";
inline constexpr const char* emailInvalid = "邮箱格式不正确";
inline constexpr const char* codeInvalid = "验证码不正确";
// Tells the user that the code ran out, whereas codeInvalid says that it is incorrect.
inline constexpr const char* codeExpired = "验证码已过期";
inline constexpr const char* passwordNotMatch = "两次密码不一致";
inline constexpr const char* usernameExists = "用户名已存在";
// Says that the number is already registered, so it belongs to sign-up or to changing a number.
inline constexpr const char* phoneExists = "手机号已注册";

// Content
inline constexpr const char* contentTooLong = "内容过长";
inline constexpr const char* contentSensitive = "内容包含敏感词";
// Says that the content needs review, which is not a refusal; contentSensitive is the text that
// names forbidden words.
inline constexpr const char* contentNeedReview = "内容需要审核";
inline constexpr const char* contentDeleted = "内容已被删除";
inline constexpr const char* contentReported = "举报成功";

// Gift packs
inline constexpr const char* giftClaimed = "礼包领取成功";
// The text says that the packs have all been claimed, which is narrower than the name: it would
// mislead for a pack unavailable for another reason.
inline constexpr const char* giftNotAvailable = "礼包已领完";
// Concerns this user's own earlier claim, unlike giftNotAvailable, where others may have taken the
// packs.
inline constexpr const char* giftAlreadyClaimed = "您已领取过该礼包";
inline constexpr const char* giftExpired = "礼包已过期";
inline constexpr const char* giftNotStarted = "活动尚未开始";

// Following and chat
inline constexpr const char* alreadyFollowed = "已关注该用户";
inline constexpr const char* cannotFollowSelf = "不能关注自己";
inline constexpr const char* cannotChatSelf = "不能和自己聊天";
// Gives the other person's privacy settings as the reason, so it does not suit a block caused by
// the sender's own account.
inline constexpr const char* chatNotAllowed = "对方设置了隐私限制";
inline constexpr const char* messageSendFailed = "消息发送失败";
inline constexpr const char* messageTooLong = "消息内容过长";

// Loading and refresh
inline constexpr const char* loading = "加载中...";
inline constexpr const char* loadingMore = "加载更多...";
// Marks the end of a list that already shows entries; an empty list has its own texts in
// EmptyStateStrings.
inline constexpr const char* noMoreData = "没有更多数据了";
inline constexpr const char* refreshSuccess = "刷新成功";
inline constexpr const char* refreshFailed = "刷新失败";

} // namespace ToastMessages
