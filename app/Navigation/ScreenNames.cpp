/*
 * Maps short names to screens and opens one in a window, giving it sample ids or models where it
 * needs a record. A caller gets a row from find or all and hands it to open, which makes a new tab
 * bar the window's root and then either selects the row's tab or runs the row's maker and pushes
 * the result on the first tab's stack. Makers run only when called, so listing or searching builds
 * no screen. The ids have to match the sample back end's data. The table is constant and lives as
 * long as the program, so rows handed out stay valid.
 */
#include "Navigation/ScreenNames.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

#include "Models/LiveModels.h"
#include "Models/ReportContentType.h"
#include "Navigation/MainTabBarController.h"
#include "Navigation/Screens/AI.h"
#include "Navigation/Screens/Account.h"
#include "Navigation/Screens/Coins.h"
#include "Navigation/Screens/Community.h"
#include "Navigation/Screens/Home.h"
#include "Navigation/Screens/Live.h"
#include "Navigation/Screens/Me.h"
#include "Navigation/Screens/Messages.h"
#include "Navigation/Screens/People.h"
#include "Navigation/Screens/Points.h"
#include "Navigation/Screens/Settings.h"
#include "Navigation/Screens/Tabs.h"
#include "Navigation/Screens/Tournament.h"
#include "Navigation/Screens/Trade.h"
#include "Services/NetworkService.h"
#include "Utils/ServerRoot.h"
#include "ViewModels/TradeOrderViewModel.h"
#include "Views/AITools/AIToolListItem.h"
#include "Views/AI/AIBattleAnalysisViewController.h"
#include "Views/AI/AIChatBotViewController.h"
#include "Views/AI/AIChatViewController.h"
#include "Views/AI/AICodeAssistantViewController.h"
#include "Views/AI/AIDrawingViewController.h"
#include "Views/AI/AIEmotionRecognitionViewController.h"
#include "Views/AI/AIGeneralAssistantViewController.h"
#include "Views/AI/AIImageGenerateViewController.h"
#include "Views/AI/AIMusicGenerateViewController.h"
#include "Views/AI/AIPolishViewController.h"
#include "Views/AI/AIProgrammingViewController.h"
#include "Views/AI/AIStoryWriterViewController.h"
#include "Views/AI/AISummaryViewController.h"
#include "Views/AITools/AITextSummaryViewController.h"
#include "Views/AITools/AIToolDetailViewController.h"
#include "Views/AITools/AIToolSelectorViewController.h"
#include "Views/AITools/AIToolViewController.h"
#include "Views/AITools/AIToolWorkbenchViewController.h"
#include "Views/AITools/AIToolsViewController.h"
#include "Views/AITools/AITranslateProViewController.h"
#include "Views/AITools/AITranslateViewController.h"
#include "Views/AITools/AITranslationViewController.h"
#include "Views/AITools/AIVideoEditViewController.h"
#include "Views/AITools/AIVoiceCloneViewController.h"
#include "Views/AITools/AIVoiceViewController.h"
#include "Views/AITools/AIWritingViewController.h"
#include "Views/AITools/AiToolDetailViewController.h"
#include "Views/AITools/AiToolsHomeViewController.h"
#include "Views/About/AboutViewController.h"
#include "Views/Auth/ForgotPasswordViewController.h"
#include "Views/Auth/LoginViewController.h"
#include "Views/Auth/RegisterViewController.h"
#include "Views/Auth/VerifyViewController.h"
#include "Views/Collections/CollectionsViewController.h"
#include "Views/Comment/CommentDetailViewController.h"
#include "Views/Community/CommunityViewController.h"
#include "Views/Coupon/CouponListViewController.h"
#include "Views/Creator/CreatorDashboardViewController.h"
#include "Views/Creator/CreatorRevenueDetailViewController.h"
#include "Views/CustomerService/CustomerServiceViewController.h"
#include "Views/Dashboard/DataDashboardViewController.h"
#include "Views/Feedback/FeedbackViewController.h"
#include "Views/GameRecord/GameRecordDetailViewController.h"
#include "Views/Home/HomeViewController.h"
#include "Views/Live/FollowedAnchorsViewController.h"
#include "Views/Live/LiveCategoriesViewController.h"
#include "Views/Live/LiveCategoryFilterViewController.h"
#include "Views/Live/LiveHomeViewController.h"
#include "Views/Live/LiveListViewController.h"
#include "Views/Live/LivePlazaViewController.h"
#include "Views/Live/LiveRankViewController.h"
#include "Views/Live/LiveReplayListViewController.h"
#include "Views/Live/LiveReplayViewController.h"
#include "Views/Live/LiveRoomDetailViewController.h"
#include "Views/Live/LiveRoomEnhancedViewController.h"
#include "Views/Live/LiveRoomViewController.h"
#include "Views/Live/LiveSettingsViewController.h"
#include "Views/Live/LiveSquareViewController.h"
#include "Views/Live/LiveStartViewController.h"
#include "Views/Match/MatchDetailViewController.h"
#include "Views/Match/MatchRankViewController.h"
#include "Views/Match/MatchSpectateViewController.h"
#include "Views/Match/MatchWatchViewController.h"
#include "Views/Match/MyMatchesViewController.h"
#include "Views/Match/TeamMatchViewController.h"
#include "Views/Match/TournamentRankViewController.h"
#include "Views/Messages/ChatDetailViewController.h"
#include "Views/Messages/ChatViewController.h"
#include "Views/Messages/MessagesViewController.h"
#include "Views/MyGifts/MyGiftsViewController.h"
#include "Views/News/GameNewsDetailViewController.h"
#include "Views/Notification/NotificationSettingsViewController.h"
#include "Views/Notification/NotificationsViewController.h"
#include "Views/OtherUser/OtherUserProfileViewController.h"
#include "Views/Points/PointsMallViewController.h"
#include "Views/Points/PointsRecordsViewController.h"
#include "Views/Points/PointsViewController.h"
#include "Views/Post/PostDetailViewController.h"
#include "Views/Post/PostEditorViewController.h"
#include "Views/Privacy/PrivacySettingsViewController.h"
#include "Views/Profile/AuthApplyViewController.h"
#include "Views/Profile/AuthCenterViewController.h"
#include "Views/Profile/CertificationViewController.h"
#include "Views/Profile/EditProfileViewController.h"
#include "Views/Profile/EventCenterViewController.h"
#include "Views/Profile/EventDetailViewController.h"
#include "Views/Profile/GameDetailViewController.h"
#include "Views/Profile/GiftCenterViewController.h"
#include "Views/Profile/MyOrdersViewController.h"
#include "Views/Profile/ProfileSearchResultsViewController.h"
#include "Views/Profile/ProfileViewController.h"
#include "Views/QRCode/QRCodeScannerViewController.h"
#include "Views/Recharge/PaymentMethodViewController.h"
#include "Views/Recharge/RechargeAmountViewController.h"
#include "Views/Recharge/RechargeRecordsViewController.h"
#include "Views/Recharge/RechargeSuccessViewController.h"
#include "Views/Recharge/RechargeViewController.h"
#include "Views/Report/ReportContentViewController.h"
#include "Views/Search/SearchResultsViewController.h"
#include "Views/Search/SearchViewController.h"
#include "Views/Settings/AccountSecurityViewController.h"
#include "Views/Settings/SettingsViewController.h"
#include "Views/Settings/ThemeLanguageViewController.h"
#include "Views/Social/FriendRequestsViewController.h"
#include "Views/Splash/SplashViewController.h"
#include "Views/Steam/SteamBindViewController.h"
#include "Views/Task/CheckInViewController.h"
#include "Views/Task/TaskCenterViewController.h"
#include "Views/Team/CreateTeamViewController.h"
#include "Views/Team/TeamHallViewController.h"
#include "Views/Team/TeamManagementViewController.h"
#include "Views/Tools/ToolsViewController.h"
#include "Views/Topic/TopicDetailViewController.h"
#include "Views/Tournament/MyTournamentsViewController.h"
#include "Views/Tournament/TeamDetailViewController.h"
#include "Views/Tournament/TeamJoinViewController.h"
#include "Views/Tournament/TeamManageViewController.h"
#include "Views/Tournament/TeamMatchmakingViewController.h"
#include "Views/Tournament/TournamentDetailViewController.h"
#include "Views/Tournament/TournamentListViewController.h"
#include "Views/Tournament/TournamentRankingsViewController.h"
#include "Views/Tournament/TournamentRegisterViewController.h"
#include "Views/Tournament/TournamentScheduleViewController.h"
#include "Views/Tournament/WatchMatchViewController.h"
#include "Views/Trade/AddressListViewController.h"
#include "Views/Trade/CartViewController.h"
#include "Views/Trade/OrderConfirmViewController.h"
#include "Views/Trade/OrderDetailViewController.h"
#include "Views/Trade/OrderListViewController.h"
#include "Views/Trade/ProductDetailViewController.h"
#include "Views/Trade/ProductListViewController.h"
#include "Views/User/UserProfileViewController.h"
#include "Views/Vip/MyVipStatusViewController.h"
#include "Views/Vip/VipCenterViewController.h"
#include "Views/Vip/VipPackagesViewController.h"
#include "Views/Vip/VipRenewViewController.h"
#include "Views/Wallet/WalletViewController.h"
#include "Views/Wallpaper/WallpaperDetailViewController.h"
#include "Views/Wallpaper/WallpaperLibraryViewController.h"
#include "platform/core/Calendar.h"
#include "platform/core/Date.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Window.h"

namespace ScreenNames {
namespace {

using Made = std::shared_ptr<ui::ViewController>;

// Records of the sample back end's seed data (tools/sample-backend/data) for screens that open one.
constexpr int64_t samplePostId = 2001;
// Used by the topic row alone; posts have their own id above, which the news, comments and report
// rows share with the post page.
constexpr int64_t sampleTopicId = 301;
// The user behind the user, other-user and chat-detail rows. The chat-detail row also passes a
// display name written out in the table, so a new id here needs that name changed with it.
constexpr int64_t sampleUserId = 10005;
// Goes to both the game page and the game-record page, so changing it moves both rows.
constexpr int64_t sampleGameId = 1;
// The chat row pairs this conversation with a title of its own, the same name sampleLiveRoom gives
// its anchor, so the id and that title have to change together.
constexpr int64_t sampleConversationId = 3001;
// Three rows open this one room: live-room and live-room-detail pass the bare id, while
// live-room-enhanced receives the whole item from sampleLiveRoom, which carries the same id.
constexpr int64_t sampleLiveRoomId = 1;
constexpr int64_t sampleReplayId = 1;
// A tournament open for sign-up, and one under way with its schedule, standings and rankings.
constexpr int64_t sampleTournamentId = 1;
// The tournament-rank, tournament-schedule and tournament-rankings rows use this one, as they need
// results to list; the tournament, tournament-register and team-join rows use the one above, where
// sign-up is still possible.
constexpr int64_t sampleOngoingTournamentId = 2;
// Matches of the match centre: one on air and one played; and the schedule's match on air.
constexpr int64_t sampleLiveMatchId = 101;
// Only match-detail opens the played match; match-rank, match-spectate and match-watch open 101,
// the one on air.
constexpr int64_t samplePlayedMatchId = 102;
// Used by watch-match alone. It belongs to the schedule and not to the match centre, so it can't
// be swapped for 101 although both are on air.
constexpr int64_t sampleScheduleLiveMatchId = 2;
constexpr int64_t sampleTeamId = 1;
// The product row and the order-confirm row both use it, so the order being confirmed is for the
// product the other row displays.
constexpr int64_t sampleProductId = 1;
constexpr int64_t sampleOrderId = 1;

// A screen made with its plain initialiser whose opener then sets the id it shows, as its openers do.
template <typename Screen>
Made openedWith(int64_t Screen::*id, int64_t value) {
    // The pointer to member names both the class and the field:
    // openedWith(&LiveReplayViewController::replayId, sampleReplayId) deduces Screen as
    // LiveReplayViewController, makes one and writes 1 into its replayId. The field has to be an
    // accessible int64_t declared in that very class; for an inherited one the pointer's type
    // names the base, so the base would be made instead.
    auto screen = std::make_shared<Screen>();
    (*screen).*id = value;
    return screen;
}

// The address of a picture the sample back end serves.
std::string samplePicture(std::string_view name) {
    // The name comes without folder or extension: "cover-room-1" becomes the server root followed
    // by /media/pictures/cover-room-1.png. The base URL is read at each call, so a picture follows
    // whichever server is set when the screen is made. The name is copied into a std::string
    // because a string_view can't be joined to a string with + here.
    return serverRoot(NetworkService::baseURL()) + "/media/pictures/" + std::string(name) + ".png";
}

// The room as the live lists hand it on, with the seed's figures (the sample account follows its anchor).
LiveRoomItem sampleLiveRoom() {
    LiveRoomItem room;
    room.id = sampleLiveRoomId;
    room.title = "巅峰排位冲国服";
    room.coverUrl = samplePicture("cover-room-1");
    // The anchor is a different user from sampleUserId, which is 10005, so the user rows do not
    // lead to this room's owner.
    room.userId = 10002;
    room.username = "星辰大海";
    room.status = 1;
    room.viewerCount = 12800;
    room.likeCount = 4266;
    room.isFollowed = true;
    return room;
}

// The event as the seed has it (data/activities.json), dated as the sample back end dates its
// sample: it began two days ago and runs to the end of today.
EventItem sampleEvent() {
    // Days are counted with the calendar and not in blocks of 86400 seconds, so both ends stay on
    // day boundaries even when a clock change makes a day 23 or 25 hours long.
    const core::Calendar calendar = core::Calendar::current();
    // Opened on a Wednesday at 15:20, today is Wednesday 00:00, the start is Monday 00:00 and the
    // end is Wednesday 23:59:59. Without startOfDay the start would be Monday 15:20 and the end
    // Thursday 15:19:59.
    const core::Date today = calendar.startOfDay(core::Date::now());
    EventItem event;
    event.id = 401;
    event.title = "周末开黑节";
    event.description = "组队完成3局对战即可领取积分";
    event.image = samplePicture("cover-activity-401");
    event.startTime = calendar.date(core::Calendar::Component::day, -2, today);
    // The calendar answers with an optional, so the result is tested before use; with no answer
    // endTime keeps the value a new EventItem has. One second is taken off the start of tomorrow
    // to keep the end within today.
    if (const std::optional<core::Date> tomorrow = calendar.date(core::Calendar::Component::day, 1, today))
        event.endTime = tomorrow->addingTimeInterval(-1);
    event.status = 1;
    return event;
}

// A complete model for the wallpaper row, whose screen is given an item and not an id. Both
// picture addresses are built by samplePicture, so they point to the server in use when the row is
// opened.
WallpaperItem sampleWallpaper() {
    WallpaperItem wallpaper;
    wallpaper.id = 1;
    wallpaper.title = "峡谷黄昏";
    wallpaper.description = "风景壁纸";
    wallpaper.imageUrl = samplePicture("wallpaper-1");
    wallpaper.thumbUrl = samplePicture("wallpaper-1-270x480");
    wallpaper.category = "风景";
    wallpaper.resolution = "540x960";
    wallpaper.likeCount = 238;
    wallpaper.downloadCount = 1024;
    return wallpaper;
}

// The page a finished recharge opens with the amount paid and the balance after it: the sample
// account's latest recharge (¥30) and its balance.
Made sampleRechargeSuccess() {
    // The table names this function directly as a maker, without a lambda, so it has to keep
    // taking no arguments and returning Made. The two fields are set before the pointer leaves, as
    // openedWith does for ids; that helper does not fit here, since it writes a single int64_t.
    auto success = std::make_shared<RechargeSuccessViewController>();
    success->amount = 30;
    success->balance = 1288.5;
    return success;
}

// Used by ai-tool-detail, which is given a tool written out here. The two rows that open a tool
// from a catalogue, ai-tool-home-detail and ai-tool-workbench, take the first entry of the lists
// kept by AiToolsHomeViewController and AIToolSelectorViewController.
AIToolListItem sampleAITool() {
    AIToolListItem tool;
    tool.id = 1;
    tool.name = "AI文案创作";
    tool.icon = "doc.text";
    tool.description = "帮助用户生成游戏攻略、社区帖子等文案";
    tool.category = "copywriting";
    return tool;
}

// A row holds the name find matches, a title, a maker and, for the first five, a tab index. Those
// indexes have to follow the order of MainTabBarController's tabs, since open passes them to
// setSelectedIndex as they are; a row without one is pushed on the first tab's stack instead.
// Names have to be unique: find stops at the first match, so a later duplicate could not be found
// by name. Each lambda states Made as its result, so makers of different screen classes share one
// signature.
const NamedScreen table[] = {
    {"home", "首页", []() -> Made { return Screens::makeHome(); }, 0},
    {"community", "社区", []() -> Made { return Screens::makeCommunity(); }, 1},
    {"tools", "工具", []() -> Made { return Screens::makeTools(); }, 2},
    {"messages", "消息", []() -> Made { return Screens::makeMessages(); }, 3},
    {"profile", "我的", []() -> Made { return Screens::makeProfile(); }, 4},
    {"splash", "启动页", []() -> Made { return std::make_shared<SplashViewController>(); }},
    {"login", "登录", []() -> Made { return Screens::makeLogin(); }},
    {"register", "创建账号", []() -> Made { return std::make_shared<RegisterViewController>(); }},
    {"forgot-password", "重置密码", []() -> Made { return std::make_shared<ForgotPasswordViewController>(); }},
    {"verify", "实名认证提交", []() -> Made { return Screens::makeVerify(); }},
    {"edit-profile", "编辑资料", []() -> Made { return std::make_shared<EditProfileViewController>(); }},
    {"certification", "实名认证", []() -> Made { return Screens::makeCertification(); }},
    {"auth-center", "认证中心", []() -> Made { return std::make_shared<AuthCenterViewController>(); }},
    {"auth-apply", "认证申请", []() -> Made { return std::make_shared<AuthApplyViewController>(AuthType::gold); }},
    {"post-detail", "帖子详情", []() -> Made { return Screens::makePostDetail(samplePostId); }},
    {"post-editor", "发布帖子", []() -> Made { return Screens::makePostEditor(); }},
    {"comments", "评论详情", []() -> Made { return Screens::makeCommentDetail(samplePostId); }},
    {"topic", "话题详情", []() -> Made { return Screens::makeTopicDetail(sampleTopicId); }},
    {"news", "资讯详情", []() -> Made { return std::make_shared<GameNewsDetailViewController>(samplePostId); }},
    {"collections", "我的收藏", []() -> Made { return Screens::makeCollections(); }},
    {"report", "举报", []() -> Made { return Screens::makeReportContent(ReportContentType::post, samplePostId); }},
    {"search", "搜索", []() -> Made { return Screens::makeSearch(""); }},
    {"search-results", "搜索结果", []() -> Made { return std::make_shared<SearchResultsViewController>("王者"); }},
    {"profile-search", "用户与内容搜索",
     []() -> Made { return std::make_shared<ProfileSearchResultsViewController>(std::string("王者")); }},
    {"user", "用户资料", []() -> Made { return Screens::makeUserProfile(sampleUserId); }},
    {"other-user", "个人主页", []() -> Made { return Screens::makeOtherUserProfile(sampleUserId); }},
    {"game", "游戏详情", []() -> Made { return Screens::makeGameDetail(sampleGameId); }},
    {"game-record", "战绩详情",
     []() -> Made { return std::make_shared<GameRecordDetailViewController>(sampleGameId); }},
    {"chat", "聊天", []() -> Made { return Screens::makeChat(sampleConversationId, "星辰大海"); }},
    {"chat-detail", "私信",
     []() -> Made { return std::make_shared<ChatDetailViewController>(sampleUserId, "风之旅人"); }},
    {"notifications", "消息通知", []() -> Made { return std::make_shared<NotificationsViewController>(); }},
    {"notification-settings", "通知设置", []() -> Made { return Screens::makeNotificationSettings(); }},
    {"friend-requests", "好友申请", []() -> Made { return Screens::makeFriendRequests(); }},
    {"customer-service", "客服帮助", []() -> Made { return Screens::makeCustomerService(); }},
    {"live", "直播首页", []() -> Made { return Screens::makeLiveHome(); }},
    {"live-plaza", "直播广场", []() -> Made { return std::make_shared<LivePlazaViewController>(); }},
    {"live-square", "直播广场（分区）", []() -> Made { return std::make_shared<LiveSquareViewController>(); }},
    {"live-categories", "直播分类", []() -> Made { return std::make_shared<LiveCategoriesViewController>(); }},
    {"live-category-filter", "直播分类筛选",
     []() -> Made { return std::make_shared<LiveCategoryFilterViewController>(); }},
    {"live-list", "直播列表", []() -> Made { return std::make_shared<LiveListViewController>([](int64_t) {}); }},
    {"live-rank", "直播排行", []() -> Made { return std::make_shared<LiveRankViewController>(); }},
    {"followed-anchors", "关注的主播", []() -> Made { return std::make_shared<FollowedAnchorsViewController>(); }},
    {"live-replays", "直播回放列表", []() -> Made { return std::make_shared<LiveReplayListViewController>(); }},
    {"live-replay", "直播回放",
     []() -> Made { return openedWith(&LiveReplayViewController::replayId, sampleReplayId); }},
    {"live-room", "直播间", []() -> Made { return Screens::makeLiveRoom(sampleLiveRoomId); }},
    {"live-room-detail", "直播间详情", []() -> Made { return Screens::makeLiveRoomDetail(sampleLiveRoomId); }},
    {"live-room-enhanced", "互动直播间", []() -> Made { return Screens::makeLiveRoomEnhanced(sampleLiveRoom()); }},
    {"live-start", "开启直播", []() -> Made { return Screens::makeLiveStart(); }},
    {"live-settings", "直播设置", []() -> Made { return std::make_shared<LiveSettingsViewController>(); }},
    {"match-detail", "赛事详情（比赛）",
     []() -> Made { return openedWith(&MatchDetailViewController::matchId, samplePlayedMatchId); }},
    {"match-rank", "排行", []() -> Made { return openedWith(&MatchRankViewController::matchId, sampleLiveMatchId); }},
    {"match-spectate", "观战",
     []() -> Made { return openedWith(&MatchSpectateViewController::matchId, sampleLiveMatchId); }},
    {"match-watch", "观战直播",
     []() -> Made { return openedWith(&MatchWatchViewController::matchId, sampleLiveMatchId); }},
    {"my-matches", "我的比赛", []() -> Made { return std::make_shared<MyMatchesViewController>(); }},
    {"team-match", "战队匹配（比赛）", []() -> Made { return std::make_shared<TeamMatchViewController>(); }},
    {"tournament-rank", "战队排行",
     []() -> Made { return std::make_shared<TournamentRankViewController>(sampleOngoingTournamentId); }},
    {"tournaments", "赛事中心", []() -> Made { return std::make_shared<TournamentListViewController>(); }},
    {"tournament", "赛事详情",
     []() -> Made { return std::make_shared<TournamentDetailViewController>(sampleTournamentId); }},
    {"tournament-register", "赛事报名",
     []() -> Made { return std::make_shared<TournamentRegisterViewController>(sampleTournamentId); }},
    {"tournament-schedule", "赛程安排",
     []() -> Made { return Screens::makeTournamentSchedule(sampleOngoingTournamentId); }},
    {"tournament-rankings", "赛事排行",
     []() -> Made { return openedWith(&TournamentRankingsViewController::tournamentId, sampleOngoingTournamentId); }},
    {"my-tournaments", "我的赛事", []() -> Made { return std::make_shared<MyTournamentsViewController>(); }},
    {"team", "战队详情", []() -> Made { return Screens::makeTeamDetail(sampleTeamId); }},
    {"team-manage", "战队管理", []() -> Made { return Screens::makeTeamManage(sampleTeamId); }},
    {"team-join", "报名参赛",
     []() -> Made { return openedWith(&TeamJoinViewController::tournamentId, sampleTournamentId); }},
    {"team-matchmaking", "战队匹配", []() -> Made { return std::make_shared<TeamMatchmakingViewController>(); }},
    {"watch-match", "观看比赛",
     []() -> Made { return openedWith(&WatchMatchViewController::matchId, sampleScheduleLiveMatchId); }},
    {"team-hall", "组队大厅", []() -> Made { return std::make_shared<TeamHallViewController>(); }},
    {"create-team", "发布组队", []() -> Made { return std::make_shared<CreateTeamViewController>(); }},
    {"team-management", "战队成员管理",
     []() -> Made { return std::make_shared<TeamManagementViewController>(sampleTeamId); }},
    {"ai-tools", "AI工具箱", []() -> Made { return std::make_shared<AIToolsViewController>(); }},
    {"ai-tools-home", "AI 工具", []() -> Made { return std::make_shared<AiToolsHomeViewController>(); }},
    {"ai-tool-home-detail", "AI 工具详情",
     []() -> Made {
         // The first entry stands for the whole catalogue, which must not be empty, because
         // front() on an empty container is undefined. The class here is
         // AiToolDetailViewController; AIToolDetailViewController, spelled with a capital I, is
         // another one and serves the ai-tool-detail row.
         return std::make_shared<AiToolDetailViewController>(AiToolsHomeViewController::catalogue().front());
     }},
    {"ai-tool-selector", "AI 工具箱（选择）",
     []() -> Made { return std::make_shared<AIToolSelectorViewController>(); }},
    {"ai-tool-workbench", "AI 工作台",
     []() -> Made {
         // This catalogue belongs to the selector screen and is separate from the one two rows up;
         // it too needs at least one entry.
         return std::make_shared<AIToolWorkbenchViewController>(AIToolSelectorViewController::catalogue().front());
     }},
    {"ai-tool-detail", "AI 工具介绍",
     []() -> Made { return std::make_shared<AIToolDetailViewController>(sampleAITool()); }},
    {"ai-tool", "AI 工具", []() -> Made { return std::make_shared<AIToolViewController>(); }},
    {"ai-text-summary", "AI 文本摘要", []() -> Made { return std::make_shared<AITextSummaryViewController>(); }},
    {"ai-translate", "AI 翻译", []() -> Made { return std::make_shared<AITranslateViewController>(); }},
    {"ai-translate-pro", "AI 翻译官", []() -> Made { return std::make_shared<AITranslateProViewController>(); }},
    {"ai-translation", "AI 翻译（多语）", []() -> Made { return std::make_shared<AITranslationViewController>(); }},
    {"ai-video-edit", "AI 视频编辑", []() -> Made { return std::make_shared<AIVideoEditViewController>(); }},
    {"ai-voice-clone", "声音克隆", []() -> Made { return std::make_shared<AIVoiceCloneViewController>(); }},
    {"ai-voice", "AI 语音", []() -> Made { return std::make_shared<AIVoiceViewController>(); }},
    {"ai-writing", "AI 写作", []() -> Made { return std::make_shared<AIWritingViewController>(); }},
    {"ai-summary", "AI 摘要", []() -> Made { return Screens::makeAISummary(); }},
    {"ai-polish", "AI 润色", []() -> Made { return Screens::makeAIPolish(); }},
    {"ai-programming", "AI 编程", []() -> Made { return Screens::makeAIProgramming(); }},
    {"ai-code-assistant", "AI 编程助手", []() -> Made { return std::make_shared<AICodeAssistantViewController>(); }},
    {"ai-battle-analysis", "AI 对局分析", []() -> Made { return Screens::makeAIBattleAnalysis(); }},
    {"ai-chatbot", "AI 聊天", []() -> Made { return Screens::makeAIChatBot(); }},
    {"ai-chat", "AI 助手（客服）", []() -> Made { return Screens::makeAIChat(); }},
    {"ai-assistant", "AI 助手", []() -> Made { return Screens::makeAIGeneralAssistant(); }},
    {"ai-drawing", "AI 绘画", []() -> Made { return Screens::makeAIDrawing(); }},
    {"ai-image", "AI 画图", []() -> Made { return Screens::makeAIImageGenerate(); }},
    {"ai-music", "AI 音乐创作", []() -> Made { return std::make_shared<AIMusicGenerateViewController>(); }},
    {"ai-story", "AI 故事创作", []() -> Made { return std::make_shared<AIStoryWriterViewController>(); }},
    {"ai-emotion", "AI 表情识别", []() -> Made { return std::make_shared<AIEmotionRecognitionViewController>(); }},
    {"products", "商城", []() -> Made { return Screens::makeProductList(); }},
    {"product", "商品详情", []() -> Made { return std::make_shared<ProductDetailViewController>(sampleProductId); }},
    {"cart", "购物车", []() -> Made { return std::make_shared<CartViewController>(); }},
    {"order-confirm", "确认订单",
     []() -> Made {
         // The braces fill BuyNowItem by position, the product id first and 1 second. Both values
         // are 1 as the constants stand, so a mix-up of the order would show only once
         // sampleProductId changed.
         return std::make_shared<OrderConfirmViewController>(BuyNowItem{sampleProductId, 1});
     }},
    {"orders", "我的订单（商城）", []() -> Made { return Screens::makeOrderList(); }},
    {"order", "订单详情", []() -> Made { return std::make_shared<OrderDetailViewController>(sampleOrderId); }},
    {"addresses", "收货地址", []() -> Made { return Screens::makeAddressList(); }},
    {"my-orders", "我的订单", []() -> Made { return std::make_shared<MyOrdersViewController>(); }},
    {"coupons", "优惠券", []() -> Made { return std::make_shared<CouponListViewController>(); }},
    {"wallet", "我的钱包", []() -> Made { return Screens::makeWallet(); }},
    {"recharge", "充值中心", []() -> Made { return Screens::makeRecharge(); }},
    {"recharge-records", "充值记录", []() -> Made { return Screens::makeRechargeRecords(); }},
    {"recharge-amount", "选择充值金额", []() -> Made { return std::make_shared<RechargeAmountViewController>(); }},
    {"payment-method", "选择支付方式", []() -> Made { return std::make_shared<PaymentMethodViewController>(); }},
    {"recharge-success", "支付成功", sampleRechargeSuccess},
    {"vip", "会员中心", []() -> Made { return Screens::makeVipCenter(); }},
    {"vip-status", "我的会员", []() -> Made { return std::make_shared<MyVipStatusViewController>(); }},
    {"vip-benefits", "会员权益",
     []() -> Made {
         // Neither call needs a VipCenterViewController object: the fixed benefits and the detail
         // page both come from static functions, and the row shows the first benefit. At least one
         // has to be listed, or front() has nothing to return.
         return VipCenterViewController::makeBenefitDetail(VipCenterViewController::fixedBenefits().front());
     }},
    {"vip-packages", "会员套餐", []() -> Made { return std::make_shared<VipPackagesViewController>(); }},
    {"vip-renew", "续费会员", []() -> Made { return std::make_shared<VipRenewViewController>(); }},
    {"points", "积分中心", []() -> Made { return Screens::makePoints(); }},
    {"points-mall", "积分商城", []() -> Made { return Screens::makePointsMall(); }},
    {"points-records", "积分记录", []() -> Made { return std::make_shared<PointsRecordsViewController>(); }},
    {"tasks", "任务中心", []() -> Made { return std::make_shared<TaskCenterViewController>(); }},
    {"check-in", "每日签到", []() -> Made { return Screens::makeCheckIn(); }},
    {"gift-center", "礼包中心", []() -> Made { return std::make_shared<GiftCenterViewController>(); }},
    {"my-gifts", "我的礼包", []() -> Made { return Screens::makeMyGifts(); }},
    {"events", "活动中心", []() -> Made { return std::make_shared<EventCenterViewController>(); }},
    {"event", "活动详情", []() -> Made { return std::make_shared<EventDetailViewController>(sampleEvent()); }},
    {"settings", "设置", []() -> Made { return Screens::makeSettings(); }},
    {"account-security", "账号安全", []() -> Made { return Screens::makeAccountSecurity(); }},
    {"privacy", "隐私设置", []() -> Made { return Screens::makePrivacySettings(); }},
    {"theme", "外观与语言", []() -> Made { return std::make_shared<ThemeLanguageViewController>(); }},
    {"feedback", "意见反馈", []() -> Made { return Screens::makeFeedback(); }},
    {"about", "关于我们", []() -> Made { return Screens::makeAbout(); }},
    {"steam", "Steam 绑定", []() -> Made { return Screens::makeSteamBind(); }},
    {"qr-scanner", "扫码登录", []() -> Made { return Screens::makeQRCodeScanner(); }},
    {"creator", "创作者收益后台", []() -> Made { return Screens::makeCreatorDashboard(); }},
    {"creator-revenue", "收益明细", []() -> Made { return std::make_shared<CreatorRevenueDetailViewController>(); }},
    {"dashboard", "数据看板", []() -> Made { return Screens::makeDataDashboard(); }},
    {"wallpapers", "壁纸库", []() -> Made { return std::make_shared<WallpaperLibraryViewController>(); }},
    {"wallpaper", "壁纸详情",
     []() -> Made { return std::make_shared<WallpaperDetailViewController>(sampleWallpaper()); }},
};

} // namespace

// The span is a view of the table, not a copy: the array converts to it with its length, in the
// order written above. Callers may keep it or pointers to its rows, but can't change the rows
// through it.
std::span<const NamedScreen> all() { return table; }

// Gives the address of the row inside the table, or null when no row has that exact name. Case and
// the whole text count: "live" finds the live row and not live-room, and "Live" finds nothing. A
// caller has to check for null before passing the row on, since open takes a reference.
const NamedScreen* find(std::string_view name) {
    const auto found = std::ranges::find(table, name, &NamedScreen::name);
    // The end of the array is one past the last row and must not be read, so it becomes null here;
    // otherwise the iterator is turned into a plain pointer.
    return found == std::end(table) ? nullptr : &*found;
}

// Builds the tabs anew each time, whatever the window showed before, and doesn't ask whether
// anyone is signed in. For "community" it selects index 1 and stops; for "cart" the row has no
// tab, so a CartViewController is made and pushed above the first tab's own screen.
void open(ui::Window& window, const NamedScreen& screen) {
    auto tabs = std::make_shared<MainTabBarController>();
    // The root is set before the window is shown, so the window doesn't appear without content.
    // This is a plain change of root, without the cross-dissolve of RootRouter::replaceRoot.
    window.setRootViewController(tabs);
    window.makeKeyAndVisible();
    // What is tested is whether an index is present, not its value, so the home row's 0 counts as
    // a tab.
    if (screen.tab) {
        // The tab bar brings its own screens, so the row's maker is not run for a tab; running it
        // would build a second one that is never shown.
        tabs->setSelectedIndex(*screen.tab);
        return;
    }
    // The pushed screen needs a navigation stack, and the first tab is expected to hold one.
    // front() relies on the tab bar having filled its controllers by now.
    auto* home = dynamic_cast<ui::NavigationController*>(tabs->viewControllers().front().get());
    // Leaves the plain tabs on show when the first tab isn't a navigation controller; the maker
    // has not run yet, so no screen is built for nothing.
    if (!home) return;
    std::shared_ptr<ui::ViewController> shown = screen.make();
    // Set before the push, so that the push already finds it.
    shown->setHidesBottomBarWhenPushed(true);
    // The pointer is moved into the call, since nothing here needs it afterwards. The push isn't
    // animated, so the named screen is there at once and doesn't slide in over the first tab.
    home->pushViewController(std::move(shown), false);
}

} // namespace ScreenNames
