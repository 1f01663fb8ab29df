#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Models/ReportContentType.h"

namespace ui {
class ViewController;
}

struct LiveRoomItem;
struct Post;

// Every screen that is opened from outside its own feature folder is made here, so that feature
// folders never include each other and only navigation knows which screen opens which. Screens
// not built yet come out as titled placeholders (PlaceholderScreens.h) under their real names.
//
// One function per screen; a screen that needs something to open (an id, a record) takes it
// here as its parameters.
namespace Screens {

// The roots of the five main tabs.
std::shared_ptr<ui::ViewController> makeHome();
std::shared_ptr<ui::ViewController> makeCommunity();
std::shared_ptr<ui::ViewController> makeTools();
std::shared_ptr<ui::ViewController> makeMessages();
std::shared_ptr<ui::ViewController> makeProfile();

// Account.
std::shared_ptr<ui::ViewController> makeLogin();
std::shared_ptr<ui::ViewController> makeVerify();

// Community.
std::shared_ptr<ui::ViewController> makeCommentDetail(int64_t postId);
// Post detail for a post known only by its id; the screen loads the post itself.
std::shared_ptr<ui::ViewController> makePostDetail(int64_t postId);
// Post detail for a post already in hand.
std::shared_ptr<ui::ViewController> makePostDetail(const Post& post);
// The signed-in user's collected posts, users and games.
std::shared_ptr<ui::ViewController> makeCollections();
// The report form for one piece of content (a user, a post...), known by its id.
std::shared_ptr<ui::ViewController> makeReportContent(ReportContentType contentType, int64_t contentId);

// People and games.
// The profile page of one user, loaded by its id.
std::shared_ptr<ui::ViewController> makeUserProfile(int64_t userId);
std::shared_ptr<ui::ViewController> makeGameDetail(int64_t gameId);

// Esports teams. The team page is opened from the tournament rankings and standings; its
// "管理战队" opens the captain's tools of the same team.
std::shared_ptr<ui::ViewController> makeTeamDetail(int64_t teamId);
std::shared_ptr<ui::ViewController> makeTeamManage(int64_t teamId);

// Tournaments. The schedule of one tournament by round, opened from its detail page.
std::shared_ptr<ui::ViewController> makeTournamentSchedule(int64_t tournamentId);

// Live discovery. The live home hides the navigation bar; push it with the bottom bar hidden.
std::shared_ptr<ui::ViewController> makeLiveHome();

// Messages and people.
// The chat of a conversation known by its id, titled with the partner's name. Another user's page
// opens it with conversation id 0.
std::shared_ptr<ui::ViewController> makeChat(int64_t conversationId, std::string partnerName);
std::shared_ptr<ui::ViewController> makeFriendRequests();
std::shared_ptr<ui::ViewController> makeOtherUserProfile(int64_t userId);

// Settings and help.
std::shared_ptr<ui::ViewController> makeNotificationSettings();
std::shared_ptr<ui::ViewController> makeCustomerService();

// Live rooms. The socket-driven room is presented full screen; the room detail and the stream
// room are pushed; the going-live screen is the root of a navigation stack of its own,
// presented full screen.
std::shared_ptr<ui::ViewController> makeLiveRoomEnhanced(const LiveRoomItem& room);
std::shared_ptr<ui::ViewController> makeLiveRoomDetail(int64_t roomId);
std::shared_ptr<ui::ViewController> makeLiveRoom(int64_t streamId);
std::shared_ptr<ui::ViewController> makeLiveStart();

// Mall. The product list hides the tab bar when it is pushed.
std::shared_ptr<ui::ViewController> makeProductList();
std::shared_ptr<ui::ViewController> makeOrderList();
std::shared_ptr<ui::ViewController> makeAddressList();

// Coins. The recharge centre and the full recharge records, each made with nothing to open.
std::shared_ptr<ui::ViewController> makeRecharge();
std::shared_ptr<ui::ViewController> makeRechargeRecords();

// Reached from the Me tab; each made with nothing to open.
std::shared_ptr<ui::ViewController> makeSettings();
// The feedback form the settings list opens.
std::shared_ptr<ui::ViewController> makeFeedback();
std::shared_ptr<ui::ViewController> makeAccountSecurity();
std::shared_ptr<ui::ViewController> makePrivacySettings();
std::shared_ptr<ui::ViewController> makeAbout();
std::shared_ptr<ui::ViewController> makeVipCenter();
std::shared_ptr<ui::ViewController> makeWallet();
std::shared_ptr<ui::ViewController> makePointsMall();
std::shared_ptr<ui::ViewController> makeCertification();
std::shared_ptr<ui::ViewController> makeSteamBind();
std::shared_ptr<ui::ViewController> makeCreatorDashboard();
std::shared_ptr<ui::ViewController> makeDataDashboard();

// Points and gift codes. The points centre ("积分中心") is opened from the creator dashboard, the
// user's gift codes ("我的礼包") from the membership centre; each made with nothing to open.
std::shared_ptr<ui::ViewController> makePoints();
std::shared_ptr<ui::ViewController> makeMyGifts();

// The post composer.
std::shared_ptr<ui::ViewController> makePostEditor();
std::shared_ptr<ui::ViewController> makeTopicDetail(int64_t topicId);

// Entries of the Home tab.
std::shared_ptr<ui::ViewController> makeSearch(const std::string& query);
std::shared_ptr<ui::ViewController> makeQRCodeScanner();
std::shared_ptr<ui::ViewController> makeCheckIn();

// The AI assistants the AI tool hubs open, each made with nothing to open.
std::shared_ptr<ui::ViewController> makeAISummary();
std::shared_ptr<ui::ViewController> makeAIPolish();
std::shared_ptr<ui::ViewController> makeAIProgramming();
std::shared_ptr<ui::ViewController> makeAIBattleAnalysis();
// The companion chat, the customer-service chat and the general assistant.
std::shared_ptr<ui::ViewController> makeAIChatBot();
std::shared_ptr<ui::ViewController> makeAIChat();
std::shared_ptr<ui::ViewController> makeAIGeneralAssistant();
// Drawing and image generation.
std::shared_ptr<ui::ViewController> makeAIDrawing();
std::shared_ptr<ui::ViewController> makeAIImageGenerate();

} // namespace Screens
