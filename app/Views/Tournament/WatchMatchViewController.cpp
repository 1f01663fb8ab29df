#include "Views/Tournament/WatchMatchViewController.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "Constants/AppColors.h"
#include "Navigation/Screens/Settings.h"
#include "Navigation/Screens/Tabs.h"
#include "Services/NetworkService.h"
#include "Utils/WebURL.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "platform/media/playback/Player.h"
#include "platform/media/playback/PlayerViewController.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"

WatchMatchViewController::WatchMatchViewController()
    : videoPlayer(std::make_shared<media::PlayerViewController>()),
      liveIndicatorLabel(std::make_shared<ui::Label>()),
      scoreLabel(std::make_shared<ui::Label>()),
      teamANameLabel(std::make_shared<ui::Label>()),
      teamBNameLabel(std::make_shared<ui::Label>()),
      vsLabel(std::make_shared<ui::Label>()),
      infoLabel(std::make_shared<ui::Label>()),
      chatButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      refreshButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      errorView(std::make_shared<ErrorView>()) {
    // The page runs from the player down to the chat button: the tab bar would cover its foot.
    setHidesBottomBarWhenPushed(true);
}

WatchMatchViewController::~WatchMatchViewController() = default;

void WatchMatchViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
    loadMatch();
}

// Pushed over or popped, the stream stops; the player's own button starts it again.
void WatchMatchViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (const auto& player = videoPlayer->player()) player->pause();
}

void WatchMatchViewController::setupViews() {
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::black());
    setTitle("观看比赛");

    addChild(videoPlayer);
    ui::View& playerView = *videoPlayer->view();
    playerView.setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(videoPlayer->view());
    videoPlayer->didMoveToParent(this);

    liveIndicatorLabel->setText("🔴 LIVE");
    liveIndicatorLabel->setFont(ui::Font::boldSystemFont(14));
    liveIndicatorLabel->setTextColor(ui::Color::white());
    // The deep red: white reads on it.
    liveIndicatorLabel->setBackgroundColor(AppColors::dangerDark());
    liveIndicatorLabel->setTextAlignment(ui::TextAlignment::Center);
    liveIndicatorLabel->layer().setCornerRadius(6);
    liveIndicatorLabel->setClipsToBounds(true);
    scoreLabel->setFont(ui::Font::boldSystemFont(32));
    scoreLabel->setTextColor(ui::Color::white());
    scoreLabel->setTextAlignment(ui::TextAlignment::Center);
    // A score wider than the screen is drawn smaller, whole, between the margins.
    scoreLabel->setAdjustsFontSizeToFitWidth(true);
    scoreLabel->setMinimumScaleFactor(0.3);
    teamANameLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Medium));
    teamANameLabel->setTextColor(ui::Color::white());
    teamANameLabel->setTextAlignment(ui::TextAlignment::Right);
    teamBNameLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Medium));
    teamBNameLabel->setTextColor(ui::Color::white());
    vsLabel->setText("VS");
    vsLabel->setFont(ui::Font::systemFont(14, ui::FontWeight::Medium));
    vsLabel->setTextColor(AppColors::textSecondary());
    vsLabel->setTextAlignment(ui::TextAlignment::Center);
    infoLabel->setFont(ui::Font::systemFont(14));
    infoLabel->setTextColor(ui::Color::white());
    infoLabel->setTextAlignment(ui::TextAlignment::Center);
    infoLabel->setNumberOfLines(0);

    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    chatButton->setImage(ui::Image::systemName("message.fill"), ui::ControlState::Normal);
    chatButton->setTintColor(ui::Color::white());
    chatButton->setBackgroundColor(AppColors::primaryDark());
    chatButton->layer().setCornerRadius(25);
    chatButton->addTarget(
        weakSelf, [this](ui::Control&) { chatTapped(); }, ui::ControlEvent::TouchUpInside);
    refreshButton->setImage(ui::Image::systemName("arrow.clockwise"), ui::ControlState::Normal);
    refreshButton->setTintColor(ui::Color::white());
    refreshButton->setBackgroundColor(AppColors::surface());
    refreshButton->layer().setCornerRadius(20);
    refreshButton->addTarget(
        weakSelf, [this](ui::Control&) { refreshTapped(); }, ui::ControlEvent::TouchUpInside);

    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{liveIndicatorLabel, scoreLabel,
                                                                             teamANameLabel, teamBNameLabel, vsLabel,
                                                                             infoLabel, chatButton, refreshButton}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        root.addSubview(view);
    }

    // "VS" stands between the two names, in the 60 points the names leave free at the centre: over
    // the score it would cover the score's colon.
    ui::LayoutConstraint::activate({
        playerView.topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor()),
        playerView.leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        playerView.trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        playerView.heightAnchor().constraintEqualTo(root.heightAnchor(), 0.55),
        liveIndicatorLabel->topAnchor().constraintEqualTo(playerView.bottomAnchor(), 16),
        liveIndicatorLabel->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
        liveIndicatorLabel->widthAnchor().constraintEqualToConstant(80),
        liveIndicatorLabel->heightAnchor().constraintEqualToConstant(24),
        scoreLabel->topAnchor().constraintEqualTo(teamANameLabel->bottomAnchor(), 8),
        scoreLabel->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
        scoreLabel->leadingAnchor().constraintGreaterThanOrEqualTo(root.leadingAnchor(), 20),
        teamANameLabel->topAnchor().constraintEqualTo(liveIndicatorLabel->bottomAnchor(), 20),
        teamANameLabel->trailingAnchor().constraintEqualTo(root.centerXAnchor(), -30),
        teamANameLabel->widthAnchor().constraintEqualToConstant(120),
        teamBNameLabel->topAnchor().constraintEqualTo(teamANameLabel->topAnchor()),
        teamBNameLabel->leadingAnchor().constraintEqualTo(root.centerXAnchor(), 30),
        teamBNameLabel->widthAnchor().constraintEqualToConstant(120),
        vsLabel->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
        vsLabel->centerYAnchor().constraintEqualTo(teamANameLabel->centerYAnchor()),
        infoLabel->topAnchor().constraintEqualTo(scoreLabel->bottomAnchor(), 16),
        infoLabel->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 20),
        infoLabel->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -20),
        chatButton->bottomAnchor().constraintEqualTo(root.safeAreaLayoutGuide().bottomAnchor(), -20),
        chatButton->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -20),
        chatButton->widthAnchor().constraintEqualToConstant(50),
        chatButton->heightAnchor().constraintEqualToConstant(50),
        refreshButton->topAnchor().constraintEqualTo(infoLabel->bottomAnchor(), 20),
        refreshButton->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
        refreshButton->widthAnchor().constraintEqualToConstant(40),
        refreshButton->heightAnchor().constraintEqualToConstant(40),
    });

    // A match that could not be read says why in the page's place, with a retry; the page is black
    // in either appearance, and so is the placeholder's look. Shown again (back from the messages or
    // the help page), the match is read again quietly.
    errorView->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::Dark);
    PlaceholderStack::centreOver(root, root, {errorView});
    load.attach(*this, {.reload = [this] { loadMatch(); }, .hasContent = [this] { return matchDetail.has_value(); }},
                {.errorView = errorView,
                 .content = {videoPlayer->view(), liveIndicatorLabel, scoreLabel, teamANameLabel, teamBNameLabel,
                             vsLabel, infoLabel, refreshButton},
                 .loadingOverlay = false,
                 .errorSaysWhy = true,
                 .readAgainWhenShown = true});
}

// The match set now; every call is a request of its own, and only the reply of the latest one
// counts: an earlier one that comes late would show an older score. A failure keeps what is shown
// and says why (in the page's place while nothing is).
void WatchMatchViewController::loadMatch(bool restartStream) {
    NetworkService::request<WatchMatch::MatchDetail>(
        "/tournaments/matches/" + std::to_string(matchId), "GET", std::nullopt, WatchMatch::readMatchDetail,
        load.read([this, restartStream](WatchMatch::MatchDetail loaded) { show(loaded, restartStream); }));
}

void WatchMatchViewController::show(const WatchMatch::MatchDetail& loaded, bool restartStream) {
    matchDetail = loaded;
    teamANameLabel->setText(loaded.teamAName);
    teamBNameLabel->setText(loaded.teamBName);
    scoreLabel->setText(loaded.scoreText());
    infoLabel->setText(loaded.stage);
    // Only a web address is played; anything else leaves the player as it was, without a word. A
    // refresh plays it on a new player; reading the match again when the screen shows again leaves
    // the stream on the player as it stood (paused when the screen went).
    const std::optional<core::URL> url = webURL(loaded.streamUrl);
    if (!url || (!restartStream && url->absoluteString() == playingAddress)) return;
    playingAddress = url->absoluteString();
    auto player = media::Player::make(*url);
    videoPlayer->setPlayer(player);
    player->play();
}

void WatchMatchViewController::chatTapped() {
    auto sheet = ui::AlertController::make(
        "比赛聊天",
        "独立比赛聊天室开发中,暂时可通过以下渠道与玩家/客服讨论本场比赛:", ui::AlertControllerStyle::ActionSheet);
    auto pushing = [this](std::shared_ptr<ui::ViewController> (*make)()) {
        return whileAlive(*this, [this, make](ui::AlertAction&) {
            if (ui::NavigationController* navigation = navigationController())
                navigation->pushViewController(make(), true);
        });
    };
    sheet->addAction(
        ui::AlertAction::make("进入消息中心", ui::AlertActionStyle::Default, pushing(&Screens::makeMessages)));
    sheet->addAction(
        ui::AlertAction::make("联系在线客服", ui::AlertActionStyle::Default, pushing(&Screens::makeCustomerService)));
    sheet->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    sheet->popoverPresentationController()->setSourceView(view());
    present(sheet, true);
}

void WatchMatchViewController::refreshTapped() {
    loadMatch(true);
    Toast::showInfo("刷新中...", *view());
}
