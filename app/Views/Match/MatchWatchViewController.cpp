#include "Views/Match/MatchWatchViewController.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "Services/Network/FailureWords.h"
#include "Services/NetworkService.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Match/MatchCentreColors.h"
#include "Views/Common/Toast.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "platform/ui/controllers/ActivityViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"

MatchWatchViewController::MatchWatchViewController()
    : scrollView(std::make_shared<ui::ScrollView>()),
      liveContainerView(std::make_shared<ui::View>()),
      livePlayerView(std::make_shared<ui::View>()),
      matchInfoLabel(std::make_shared<ui::Label>()),
      liveStatusLabel(std::make_shared<ui::Label>()),
      viewerCountLabel(std::make_shared<ui::Label>()),
      likeButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      shareButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      refreshButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      errorView(std::make_shared<ErrorView>()) {
    matchesStack =
        std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{likeButton, shareButton, refreshButton});
    contentStack =
        std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{liveContainerView, matchesStack});
}

MatchWatchViewController::~MatchWatchViewController() = default;

void MatchWatchViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
    loadLiveMatches();
}

void MatchWatchViewController::setupViews() {
    setTitle("观战");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    pinScrollColumn(root, root.safeAreaLayoutGuide().topAnchor(), *scrollView, *contentStack);
    contentStack->setAxis(ui::LayoutAxis::Vertical);
    contentStack->setSpacing(16);

    setupLivePanel();
    setupButtons();

    // A board that could not be read says why in the page's place, with a retry; shown again, it is
    // read again quietly.
    errorView->useSystemColours();
    PlaceholderStack::centreOver(root, root, {errorView});
    load.attach(*this, {.reload = [this] { loadLiveMatches(); }, .hasContent = [this] { return answered; }},
                {.errorView = errorView,
                 .content = {scrollView},
                 .loadingOverlay = false,
                 .failureToast = false,
                 .errorSaysWhy = true,
                 .readAgainWhenShown = true});
}

// The grey player area fills the panel; the badge, the viewer count and the match text lie on it.
void MatchWatchViewController::setupLivePanel() {
    liveContainerView->setBackgroundColor(ui::Color::black());
    liveContainerView->layer().setCornerRadius(12);
    liveContainerView->setClipsToBounds(true);
    livePlayerView->setBackgroundColor(ui::Color::darkGray());
    liveStatusLabel->setText("● LIVE");
    liveStatusLabel->setFont(ui::Font::boldSystemFont(12));
    liveStatusLabel->setTextColor(ui::Color::white());
    // A deep red that white reads on in either appearance.
    liveStatusLabel->setBackgroundColor(ui::Color::fromHex(0xD70015));
    liveStatusLabel->setTextAlignment(ui::TextAlignment::Center);
    liveStatusLabel->layer().setCornerRadius(6);
    liveStatusLabel->setClipsToBounds(true);
    // Nothing is known before the first answer: no count of 0, no word that nothing is live.
    viewerCountLabel->setText("👁 --");
    viewerCountLabel->setFont(ui::Font::systemFont(12));
    viewerCountLabel->setTextColor(ui::Color::white());
    matchInfoLabel->setText("加载中...");
    matchInfoLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));
    matchInfoLabel->setTextColor(ui::Color::white());
    matchInfoLabel->setTextAlignment(ui::TextAlignment::Center);
    matchInfoLabel->setNumberOfLines(0);

    ui::View& panel = *liveContainerView;
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{livePlayerView, liveStatusLabel,
                                                                             viewerCountLabel, matchInfoLabel}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        panel.addSubview(view);
    }
    // 220 points, or taller where the match text needs more between the badge and the foot.
    auto naturalHeight = panel.heightAnchor().constraintEqualToConstant(220);
    naturalHeight->setPriority(250);
    ui::LayoutConstraint::activate({
        naturalHeight,
        panel.heightAnchor().constraintGreaterThanOrEqualToConstant(220),
        matchInfoLabel->topAnchor().constraintGreaterThanOrEqualTo(liveStatusLabel->bottomAnchor(), 12),
        matchInfoLabel->bottomAnchor().constraintLessThanOrEqualTo(panel.bottomAnchor(), -16),
        livePlayerView->topAnchor().constraintEqualTo(panel.topAnchor()),
        livePlayerView->bottomAnchor().constraintEqualTo(panel.bottomAnchor()),
        livePlayerView->leadingAnchor().constraintEqualTo(panel.leadingAnchor()),
        livePlayerView->trailingAnchor().constraintEqualTo(panel.trailingAnchor()),
        liveStatusLabel->topAnchor().constraintEqualTo(panel.topAnchor(), 12),
        liveStatusLabel->leadingAnchor().constraintEqualTo(panel.leadingAnchor(), 12),
        liveStatusLabel->widthAnchor().constraintEqualToConstant(70),
        liveStatusLabel->heightAnchor().constraintEqualToConstant(22),
        viewerCountLabel->topAnchor().constraintEqualTo(panel.topAnchor(), 12),
        viewerCountLabel->trailingAnchor().constraintEqualTo(panel.trailingAnchor(), -12),
        matchInfoLabel->centerXAnchor().constraintEqualTo(panel.centerXAnchor()),
        matchInfoLabel->centerYAnchor().constraintEqualTo(panel.centerYAnchor()),
        matchInfoLabel->leadingAnchor().constraintGreaterThanOrEqualTo(panel.leadingAnchor(), 16),
        matchInfoLabel->trailingAnchor().constraintLessThanOrEqualTo(panel.trailingAnchor(), -16),
    });
}

void MatchWatchViewController::setupButtons() {
    matchesStack->setAxis(ui::LayoutAxis::Horizontal);
    matchesStack->setDistribution(ui::StackView::Distribution::FillEqually);
    matchesStack->setSpacing(12);
    struct Look {
        ui::Button* button;
        const char* title;
        const char* symbol;
        ui::Color tint;
        void (MatchWatchViewController::*action)();
    };
    const Look looks[] = {
        {likeButton.get(), "点赞", "heart", MatchCentre::redText(), &MatchWatchViewController::likeTapped},
        {shareButton.get(), "分享", "square.and.arrow.up", ui::Color::systemBlue(),
         &MatchWatchViewController::shareTapped},
        {refreshButton.get(), "刷新", "arrow.clockwise",
         ui::Color::dynamic(ui::Color::fromHex(0x636366), ui::Color::systemGray()),
         &MatchWatchViewController::refreshTapped},
    };
    for (const Look& look : looks) {
        look.button->setTitle(look.title);
        look.button->setImage(ui::Image::systemName(look.symbol));
        look.button->setTintColor(look.tint);
        look.button->addTarget(
            weak_from_this(), [this, action = look.action](ui::Control&) { (this->*action)(); },
            ui::ControlEvent::TouchUpInside);
        look.button->heightAnchor().constraintEqualToConstant(44)->setActive(true);
    }
}

// Every call is a request of its own that supersedes the one out: an older reply arriving later
// would put an older score back on the panel. A failure keeps the panel as it is: a toast says the
// panel was not brought up to date, and the failure page stands in place of one never filled.
void MatchWatchViewController::loadLiveMatches() {
    NetworkService::request<std::vector<MatchWatch::LiveMatch>>(
        "/match/" + std::to_string(matchId) + "/live", "GET", std::nullopt, listOf(MatchWatch::readLiveMatch),
        load.read(
            LoadBinding::pageChannel,
            [this](std::vector<MatchWatch::LiveMatch> loaded) {
                endRefreshToast();
                answered = true;
                liveMatches = std::move(loaded);
                if (!liveMatches.empty()) updateLiveDisplay(liveMatches.front());
                else showNoLiveMatch();
            },
            [this](const NetworkError& error, bool quiet) {
                // A refresh that failed over a panel shown says the panel was not brought up to date.
                if (quiet) return;
                load.toastFailure(answered ? messageAfter("刷新失败: ", error) : error.localizedDescription());
            }));
}

void MatchWatchViewController::updateLiveDisplay(const MatchWatch::LiveMatch& match) {
    matchInfoLabel->setText(match.infoText());
    viewerCountLabel->setText(match.viewerText());
}

// Nothing is live now: a match shown before is over, and its score and viewers are no longer so.
void MatchWatchViewController::showNoLiveMatch() {
    matchInfoLabel->setText("暂无直播");
    viewerCountLabel->setText("👁 --");
}

// The back end keeps no likes of matches: the toast says so rather than claim one was counted.
void MatchWatchViewController::likeTapped() { Toast::showInfo("赛事点赞暂未开放", *view()); }

void MatchWatchViewController::shareTapped() {
    auto sheet = ui::ActivityViewController::make({std::string("一起来看赛事直播!")});
    sheet->popoverPresentationController()->setSourceView(shareButton);
    present(sheet, true);
}

void MatchWatchViewController::refreshTapped() {
    loadLiveMatches();
    Toast::showInfo("刷新中...", *view());
    refreshToast = Toast::current();
}

// The refresh's toast goes once its data is in, unless another toast has taken its place.
void MatchWatchViewController::endRefreshToast() {
    const std::shared_ptr<ui::View> shown = refreshToast.lock();
    refreshToast.reset();
    if (shown && shown == Toast::current()) Toast::hide();
}
