/*
 * Builds screens through free functions that return a ui::ViewController, so a caller gets one
 * without seeing its concrete class. Each call makes a new object with std::make_shared and keeps
 * no reference to it, so two calls give two independent screens and the caller decides how long
 * each lives. Input reaches a screen either through its constructor or through a field filled in
 * before the pointer is returned. Showing the screen, by pushing it, presenting it or making it a
 * root, is left to the caller.
 */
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

#include "Models/LiveModels.h"
#include "Views/AI/AIBattleAnalysisViewController.h"
#include "Views/AI/AIChatBotViewController.h"
#include "Views/AI/AIChatViewController.h"
#include "Views/AI/AIDrawingViewController.h"
#include "Views/AI/AIGeneralAssistantViewController.h"
#include "Views/AI/AIImageGenerateViewController.h"
#include "Views/AI/AIPolishViewController.h"
#include "Views/AI/AIProgrammingViewController.h"
#include "Views/AI/AISummaryViewController.h"
#include "Views/About/AboutViewController.h"
#include "Views/Auth/LoginViewController.h"
#include "Views/Auth/VerifyViewController.h"
#include "Views/Collections/CollectionsViewController.h"
#include "Views/Comment/CommentDetailViewController.h"
#include "Views/Creator/CreatorDashboardViewController.h"
#include "Views/Community/CommunityViewController.h"
#include "Views/CustomerService/CustomerServiceViewController.h"
#include "Views/Dashboard/DataDashboardViewController.h"
#include "Views/Feedback/FeedbackViewController.h"
#include "Views/Home/HomeViewController.h"
#include "Views/Live/LiveHomeViewController.h"
#include "Views/Live/LiveRoomDetailViewController.h"
#include "Views/Live/LiveRoomEnhancedViewController.h"
#include "Views/Live/LiveRoomViewController.h"
#include "Views/Live/LiveStartViewController.h"
#include "Views/Messages/ChatViewController.h"
#include "Views/Messages/MessagesViewController.h"
#include "Views/MyGifts/MyGiftsViewController.h"
#include "Views/Notification/NotificationSettingsViewController.h"
#include "Views/OtherUser/OtherUserProfileViewController.h"
#include "Views/Points/PointsMallViewController.h"
#include "Views/Privacy/PrivacySettingsViewController.h"
#include "Views/Points/PointsViewController.h"
#include "Views/Post/PostDetailViewController.h"
#include "Views/Post/PostEditorViewController.h"
#include "Views/Profile/CertificationViewController.h"
#include "Views/Profile/GameDetailViewController.h"
#include "Views/Profile/ProfileViewController.h"
#include "Views/QRCode/QRCodeScannerViewController.h"
#include "Views/Recharge/RechargeRecordsViewController.h"
#include "Views/Report/ReportContentViewController.h"
#include "Views/Recharge/RechargeViewController.h"
#include "Views/Search/SearchViewController.h"
#include "Views/Settings/AccountSecurityViewController.h"
#include "Views/Settings/SettingsViewController.h"
#include "Views/Social/FriendRequestsViewController.h"
#include "Views/Steam/SteamBindViewController.h"
#include "Views/Task/CheckInViewController.h"
#include "Views/Tools/ToolsViewController.h"
#include "Views/Topic/TopicDetailViewController.h"
#include "Views/Tournament/TeamDetailViewController.h"
#include "Views/Tournament/TeamManageViewController.h"
#include "Views/Tournament/TournamentScheduleViewController.h"
#include "Views/Trade/AddressListViewController.h"
#include "Views/Trade/OrderListViewController.h"
#include "Views/Trade/ProductListViewController.h"
#include "Views/User/UserProfileViewController.h"
#include "Views/Vip/VipCenterViewController.h"
#include "Views/Wallet/WalletViewController.h"

// Every screen that is opened from outside its own feature folder is made here, so that feature
// folders never include each other and only navigation knows which screen opens which. The
// functions are declared per family of screens (Navigation/Screens/*.h), so that a file includes
// the families it opens and a change to one family rebuilds only the files that open it.
//
// One function per screen; a screen that needs something to open (an id, a record) takes it
// as its parameters.
namespace Screens {

// A function without parameters, like this one, has exactly the type of NamedScreen::make and can
// stand in that table directly. Giving it a parameter, even one with a default, changes its type,
// and such an entry would need a wrapper.
std::shared_ptr<ui::ViewController> makeHome() { return std::make_shared<HomeViewController>(); }
// The return converts a pointer to the concrete class into one to ui::ViewController, which needs
// the full class definition; hence the view headers included above, where the family headers get
// by with a forward declaration.
std::shared_ptr<ui::ViewController> makeCommunity() { return std::make_shared<CommunityViewController>(); }
std::shared_ptr<ui::ViewController> makeTools() { return std::make_shared<ToolsViewController>(); }
std::shared_ptr<ui::ViewController> makeMessages() { return std::make_shared<MessagesViewController>(); }
std::shared_ptr<ui::ViewController> makeProfile() { return std::make_shared<ProfileViewController>(); }

// If the parameters here drift from those in the family header, the definition still compiles, as
// a separate overload; the mismatch shows only when a caller of the declared one fails to link.
std::shared_ptr<ui::ViewController> makeLogin() { return std::make_shared<LoginViewController>(); }
std::shared_ptr<ui::ViewController> makeVerify() { return std::make_shared<VerifyViewController>(); }

// The id is that of the post whose comments are shown, not of a comment.
std::shared_ptr<ui::ViewController> makeCommentDetail(int64_t postId) {
    return std::make_shared<CommentDetailViewController>(postId);
}
std::shared_ptr<ui::ViewController> makePostEditor() { return std::make_shared<PostEditorViewController>(); }
std::shared_ptr<ui::ViewController> makeTopicDetail(int64_t topicId) {
    return std::make_shared<TopicDetailViewController>(topicId);
}

// The query is assigned after construction, so the constructor of SearchViewController runs
// without it; work that depends on the query has to happen later. An empty query is assigned like
// any other.
std::shared_ptr<ui::ViewController> makeSearch(const std::string& query) {
    // Held as the concrete type until the return, because searchQuery is reached through it.
    auto search = std::make_shared<SearchViewController>();
    search->searchQuery = query;
    return search;
}
std::shared_ptr<ui::ViewController> makeQRCodeScanner() { return std::make_shared<QRCodeScannerViewController>(); }
std::shared_ptr<ui::ViewController> makeCheckIn() { return std::make_shared<CheckInViewController>(); }

// An integer argument selects this overload: makePostDetail(42) constructs the screen from the id
// 42. Code that takes the address of makePostDetail must name the wanted signature, since the name
// alone is ambiguous.
std::shared_ptr<ui::ViewController> makePostDetail(int64_t postId) {
    return std::make_shared<PostDetailViewController>(postId);
}

// A caller that holds the post passes it whole. Passing just its id compiles too, but picks the
// overload above, and the screen then has to load what the caller already had.
std::shared_ptr<ui::ViewController> makePostDetail(const Post& post) {
    return std::make_shared<PostDetailViewController>(post);
}

std::shared_ptr<ui::ViewController> makeCollections() { return std::make_shared<CollectionsViewController>(); }

std::shared_ptr<ui::ViewController> makeUserProfile(int64_t userId) {
    return std::make_shared<UserProfileViewController>(userId);
}

// Ids of users, games, teams and rooms are all plain int64_t, so the compiler does not notice a
// user id passed here. No id is checked in these functions either: zero or a negative number goes
// to the screen as it is.
std::shared_ptr<ui::ViewController> makeGameDetail(int64_t gameId) {
    return std::make_shared<GameDetailViewController>(gameId);
}

// The screen is constructed without arguments and gets its id before the pointer leaves this
// function, so callers never receive it with the id unset. Code that constructs the class directly
// has to set teamId itself.
std::shared_ptr<ui::ViewController> makeTeamDetail(int64_t teamId) {
    auto screen = std::make_shared<TeamDetailViewController>();
    screen->teamId = teamId;
    return screen;
}

// Takes the same team id as makeTeamDetail, so a team page can pass its own teamId on unchanged.
std::shared_ptr<ui::ViewController> makeTeamManage(int64_t teamId) {
    auto screen = std::make_shared<TeamManageViewController>();
    screen->teamId = teamId;
    return screen;
}

// Filled in like the team screens: makeTournamentSchedule(7) returns a screen whose tournamentId
// is already 7.
std::shared_ptr<ui::ViewController> makeTournamentSchedule(int64_t tournamentId) {
    auto screen = std::make_shared<TournamentScheduleViewController>();
    screen->tournamentId = tournamentId;
    return screen;
}

// Unlike makeProductList, this sets nothing about the bottom bar, so the code that pushes the
// screen has to hide it.
std::shared_ptr<ui::ViewController> makeLiveHome() { return std::make_shared<LiveHomeViewController>(); }

// Needs the whole room record, where the two room screens below start from an id alone; a caller
// that has only an id cannot open this one.
std::shared_ptr<ui::ViewController> makeLiveRoomEnhanced(const LiveRoomItem& room) {
    return std::make_shared<LiveRoomEnhancedViewController>(room);
}

std::shared_ptr<ui::ViewController> makeLiveRoomDetail(int64_t roomId) {
    return std::make_shared<LiveRoomDetailViewController>(roomId);
}

std::shared_ptr<ui::ViewController> makeLiveRoom(int64_t streamId) {
    return std::make_shared<LiveRoomViewController>(streamId);
}

std::shared_ptr<ui::ViewController> makeLiveStart() { return std::make_shared<LiveStartViewController>(); }

std::shared_ptr<ui::ViewController> makeProductList() {
    auto productList = std::make_shared<ProductListViewController>();
    // The flag has to be in place before the push, so it is set here once and no caller needs to
    // remember it.
    productList->setHidesBottomBarWhenPushed(true);
    return productList;
}
std::shared_ptr<ui::ViewController> makeOrderList() { return std::make_shared<OrderListViewController>(); }
std::shared_ptr<ui::ViewController> makeAddressList() { return std::make_shared<AddressListViewController>(); }
std::shared_ptr<ui::ViewController> makeRecharge() { return std::make_shared<RechargeViewController>(); }
std::shared_ptr<ui::ViewController> makeRechargeRecords() { return std::make_shared<RechargeRecordsViewController>(); }

// The id means something only together with the type, as a user and a post may both have the
// number 42; the two must describe the same piece of content.
std::shared_ptr<ui::ViewController> makeReportContent(ReportContentType contentType, int64_t contentId) {
    return std::make_shared<ReportContentViewController>(contentType, contentId);
}

// The name is taken by value and moved on, so a temporary string is not copied on the way.
// partnerName must not be read after the move.
std::shared_ptr<ui::ViewController> makeChat(int64_t conversationId, std::string partnerName) {
    return std::make_shared<ChatViewController>(conversationId, std::move(partnerName));
}

std::shared_ptr<ui::ViewController> makeFriendRequests() { return std::make_shared<FriendRequestsViewController>(); }

// Has the same signature as makeUserProfile but makes a different class, so using one for the
// other compiles and opens the wrong page.
std::shared_ptr<ui::ViewController> makeOtherUserProfile(int64_t userId) {
    return std::make_shared<OtherUserProfileViewController>(userId);
}

// Nothing is handed to the screens in this group, so whatever they show they have to obtain for
// themselves.
std::shared_ptr<ui::ViewController> makeSettings() { return std::make_shared<SettingsViewController>(); }
std::shared_ptr<ui::ViewController> makeFeedback() { return std::make_shared<FeedbackViewController>(); }
std::shared_ptr<ui::ViewController> makeAccountSecurity() { return std::make_shared<AccountSecurityViewController>(); }
std::shared_ptr<ui::ViewController> makePrivacySettings() { return std::make_shared<PrivacySettingsViewController>(); }
std::shared_ptr<ui::ViewController> makeAbout() { return std::make_shared<AboutViewController>(); }
std::shared_ptr<ui::ViewController> makeVipCenter() { return std::make_shared<VipCenterViewController>(); }
std::shared_ptr<ui::ViewController> makeWallet() { return std::make_shared<WalletViewController>(); }
std::shared_ptr<ui::ViewController> makePointsMall() { return std::make_shared<PointsMallViewController>(); }
std::shared_ptr<ui::ViewController> makeCertification() { return std::make_shared<CertificationViewController>(); }
std::shared_ptr<ui::ViewController> makeSteamBind() { return std::make_shared<SteamBindViewController>(); }
std::shared_ptr<ui::ViewController> makeCreatorDashboard() {
    return std::make_shared<CreatorDashboardViewController>();
}
std::shared_ptr<ui::ViewController> makeDataDashboard() { return std::make_shared<DataDashboardViewController>(); }

// The points centre, a class apart from the mall that makePointsMall returns.
std::shared_ptr<ui::ViewController> makePoints() { return std::make_shared<PointsViewController>(); }
std::shared_ptr<ui::ViewController> makeMyGifts() { return std::make_shared<MyGiftsViewController>(); }

std::shared_ptr<ui::ViewController> makeNotificationSettings() {
    return std::make_shared<NotificationSettingsViewController>();
}

std::shared_ptr<ui::ViewController> makeCustomerService() { return std::make_shared<CustomerServiceViewController>(); }

std::shared_ptr<ui::ViewController> makeAISummary() { return std::make_shared<AISummaryViewController>(); }
std::shared_ptr<ui::ViewController> makeAIPolish() { return std::make_shared<AIPolishViewController>(); }
std::shared_ptr<ui::ViewController> makeAIProgramming() { return std::make_shared<AIProgrammingViewController>(); }
std::shared_ptr<ui::ViewController> makeAIBattleAnalysis() {
    return std::make_shared<AIBattleAnalysisViewController>();
}
// AIChatBotViewController and AIChatViewController are separate classes behind nearly equal names.
// Both functions have the same type, so a mix-up gives no compile error.
std::shared_ptr<ui::ViewController> makeAIChatBot() { return std::make_shared<AIChatBotViewController>(); }
std::shared_ptr<ui::ViewController> makeAIChat() { return std::make_shared<AIChatViewController>(); }
std::shared_ptr<ui::ViewController> makeAIGeneralAssistant() {
    return std::make_shared<AIGeneralAssistantViewController>();
}
// Drawing and image generation are two classes as well, not two modes of one screen.
std::shared_ptr<ui::ViewController> makeAIDrawing() { return std::make_shared<AIDrawingViewController>(); }
std::shared_ptr<ui::ViewController> makeAIImageGenerate() { return std::make_shared<AIImageGenerateViewController>(); }

} // namespace Screens
