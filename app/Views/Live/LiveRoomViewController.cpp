/*
 * Runs the page of one live stream: viewDidLoad builds the views, hands them to the load binding
 * and then starts the reads. The stream and the followed ids arrive in either order and are kept
 * in optionals, and the follow button is drawn from both once they are there. Follow, like and
 * send each raise a pending flag, send their write and lower the flag when the answer comes. The
 * controller hands out weak and shared pointers to itself during setup, so a shared_ptr must own
 * it before its view loads.
 */
#include "Views/Live/LiveRoomViewController.h"

#include <algorithm>

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Services/CacheService.h"
#include "Services/Endpoints/AccountEndpoints.h"
#include "Services/Endpoints/LiveRoomEndpoints.h"
#include "Services/Endpoints/LiveStreamEndpoints.h"
#include "Services/Endpoints/SettingsEndpoints.h"
#include "Services/Network/FailureWords.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/LiquidGlassView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Live/LiveAudienceCell.h"
#include "platform/ui/controllers/ActivityViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"

namespace {

// The item height of 40 equals the height setupAudience gives the strip, which leaves room for
// exactly one row. Change the two together.
std::shared_ptr<ui::CollectionViewFlowLayout> makeAudienceLayout() {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    layout->setItemSize({40, 40});
    layout->setMinimumInteritemSpacing(8);
    return layout;
}

// Makes a new view on each call because the field needs one for its left side and one for its
// right, and a view can sit in only one place. The width of 12 keeps the text clear of the field's
// rounded ends.
std::shared_ptr<ui::View> makeFieldSpacer() { return std::make_shared<ui::View>(ui::Rect{0, 0, 12, 32}); }

} // namespace

// The views are all made here and only arranged in viewDidLoad, so a setup method may name a view
// that another one adds. Nothing here may ask for a pointer to the controller: no shared_ptr owns
// it until construction has finished.
LiveRoomViewController::LiveRoomViewController(int64_t streamId)
    : streamId(streamId),
      videoContainerView(std::make_shared<ui::View>()),
      videoPlaceholderView(std::make_shared<ui::ImageView>()),
      streamerInfoView(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::prominent)),
      streamerAvatarImageView(std::make_shared<ui::ImageView>()),
      streamerNameLabel(std::make_shared<ui::Label>()),
      streamTitleLabel(std::make_shared<ui::Label>()),
      viewerCountLabel(std::make_shared<ui::Label>()),
      followButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      audienceTitleLabel(std::make_shared<ui::Label>()),
      audienceCollectionView(std::make_shared<ui::CollectionView>(makeAudienceLayout())),
      bottomBarView(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::subtle)),
      danmakuTextField(std::make_shared<ui::TextField>()),
      sendDanmakuButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      likeButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      shareButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      errorView(std::make_shared<ErrorView>()) {}

// Members are destroyed in reverse order of declaration, so load, declared last, goes before the
// views it was attached to.
LiveRoomViewController::~LiveRoomViewController() = default;

// The order matters: setupUI puts the views into the page before load is attached to them, and
// load is attached before loadStreamData sends its first reads through it.
void LiveRoomViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    // The overlay while the stream loads; a stream that could not be had gives the page to the
    // error view, whose retry reads it again. The close button stays.
    load.attach(
        *this, {.reload = [this] { loadStreamData(); }, .hasContent = [this] { return stream.has_value(); }},
        {.errorView = errorView,
         .content = {videoContainerView, streamerInfoView, audienceTitleLabel, audienceCollectionView, bottomBarView},
         .failureToast = false,
         .errorSaysWhy = true,
         .readAgainWhenShown = true});
    loadStreamData();
    enterStream();
}

// Pairs with viewWillDisappear, which brings the bar back for the next screen. A controller
// outside a navigation stack has no bar to hide, hence the null check.
void LiveRoomViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (ui::NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
}

// Runs for a pop as well as for a screen pushed on top; in the second case viewWillAppear hides
// the bar again on the way back.
void LiveRoomViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (ui::NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

// ---- Layout -------------------------------------------------------------------------------------

void LiveRoomViewController::setupUI() {
    // The video area, the streamer's card and the audience strip hang from one another downwards,
    // and a constraint between two views needs both in the same tree. Adding the card before the
    // video area would leave its top with nothing to hold on to.
    view()->setBackgroundColor(AppColors::deepSpaceBlack());
    setupVideoArea();
    setupStreamerCard();
    setupAudience();
    setupBottomBar();
    PlaceholderStack::centreOver(*view(), *view(), {errorView});
}

void LiveRoomViewController::setupVideoArea() {
    ui::View& root = *view();
    videoContainerView->setBackgroundColor(ui::Color::black());
    root.addSubview(videoContainerView);
    videoPlaceholderView->setImage(ui::Image::systemName("video.fill"));
    // At 0.6 the symbol stands out at 3:1 from the black of a room not playing yet.
    videoPlaceholderView->setTintColor(AppColors::cyberCyan().withAlphaComponent(0.6));
    videoPlaceholderView->setContentMode(ui::ContentMode::ScaleAspectFit);
    videoContainerView->addSubview(videoPlaceholderView);

    // A local variable is enough, since the page keeps its subviews alive. The button goes on the
    // root and not into the video container, which is part of the content handed to load, so it is
    // not hidden along with it.
    auto closeButton = std::make_shared<ui::Button>(ui::ButtonType::System);
    closeButton->setImage(ui::Image::systemName("xmark.circle.fill"));
    closeButton->setTintColor(ui::Color::white());
    root.addSubview(closeButton);

    videoContainerView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.leading.trailing.equalToSuperview();
        // 0.5625 is 9/16, so the area keeps a 16:9 shape at any width: a page 400 wide gets a
        // video area 225 high.
        make.height.equalTo(root.snp().width).multipliedBy(0.5625);
    });
    videoPlaceholderView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.center.equalToSuperview();
        make.size.equalTo(core::Size{80, 80});
    });
    closeButton->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        // The video area starts at the very top of the page, but the button is held to the safe
        // area so that the status bar does not cover it.
        make.top.equalTo(root.safeAreaLayoutGuide().snp().top).offset(8);
        make.trailing.equalToSuperview().offset(-16);
        make.size.equalTo(core::Size{32, 32});
    });
    // The controller owns the page and the page owns the button, so a strong pointer here would
    // close a cycle and keep them all alive. The handler captures a bare this, which leaves
    // weakSelf as the button's only means of telling whether the controller still exists.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    closeButton->addTarget(
        weakSelf, [this](ui::Control&) { closeTapped(); }, ui::ControlEvent::TouchUpInside);
}

void LiveRoomViewController::setupStreamerCard() {
    view()->addSubview(streamerInfoView);

    streamerAvatarImageView->setImage(ui::Image::systemName("person.circle.fill"));
    streamerAvatarImageView->setTintColor(AppColors::cyberCyan());
    streamerAvatarImageView->setBackgroundColor(AppColors::cardBackground());
    streamerAvatarImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    // Half of the side of 40 set below, which makes the avatar a circle. The picture fills its
    // frame, so without the clipping its corners would show outside the circle.
    streamerAvatarImageView->layer().setCornerRadius(20);
    streamerAvatarImageView->setClipsToBounds(true);
    streamerInfoView->addSubview(streamerAvatarImageView);

    streamerNameLabel->setFont(AppFonts::subtitle());
    streamerNameLabel->setTextColor(ui::Color::white());
    streamerInfoView->addSubview(streamerNameLabel);
    streamTitleLabel->setFont(AppFonts::caption());
    streamTitleLabel->setTextColor(ui::Color::white().withAlphaComponent(0.8));
    streamTitleLabel->setNumberOfLines(1);
    streamerInfoView->addSubview(streamTitleLabel);
    viewerCountLabel->setFont(AppFonts::caption());
    viewerCountLabel->setTextColor(AppColors::cyberCyan());
    streamerInfoView->addSubview(viewerCountLabel);

    // Each state gets its own title and colour here, and updateFollowButton switches between them
    // with setSelected alone.
    followButton->setTitle("+ 关注");
    followButton->setTitle("已关注", ui::ControlState::Selected);
    followButton->setTitleColor(ui::Color::white());
    followButton->setTitleColor(AppColors::cyberCyan(), ui::ControlState::Selected);
    followButton->setBackgroundColor(AppColors::primaryDark());
    followButton->layer().setCornerRadius(8);
    // Only the colour is fixed here; updateFollowButton sets the width to 1 or 0, and with it
    // whether the outline shows.
    followButton->layer().setBorderColor(AppColors::cyberCyan());
    followButton->titleLabel().setFont(AppFonts::caption());
    // Shown once the anchor and whether the viewer follows them are known.
    followButton->setHidden(true);
    streamerInfoView->addSubview(followButton);

    streamerInfoView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(videoContainerView->snp().bottom).offset(12);
        make.leading.equalToSuperview().offset(16);
        make.trailing.equalToSuperview().offset(-16);
        // The fixed height has to hold three lines of text: 80 less the 16 above the name and two
        // gaps of 4 leaves 56 for name, title and viewer count. Larger fonts need a larger card.
        make.height.equalTo(80);
    });
    streamerAvatarImageView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(16);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{40, 40});
    });
    // A long name or title is cut at its end before the follow button, which keeps its size.
    for (const std::shared_ptr<ui::Label>& label : {streamerNameLabel, streamTitleLabel, viewerCountLabel})
        label->setContentCompressionResistancePriority(ui::ConstraintPriority::low, ui::LayoutAxis::Horizontal);
    streamerNameLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(16);
        make.leading.equalTo(streamerAvatarImageView->snp().trailing).offset(12);
        // At most, not exactly: a short name ends where its text ends, while the title below is
        // stretched up to the button. These constraints are made once and stay in force while the
        // button is hidden.
        make.trailing.lessThanOrEqualTo(followButton->snp().leading).offset(-8);
    });
    streamTitleLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(streamerNameLabel->snp().bottom).offset(4);
        make.leading.equalTo(streamerAvatarImageView->snp().trailing).offset(12);
        make.trailing.equalTo(followButton->snp().leading).offset(-8);
    });
    viewerCountLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(streamTitleLabel->snp().bottom).offset(4);
        make.leading.equalTo(streamerAvatarImageView->snp().trailing).offset(12);
        make.trailing.lessThanOrEqualTo(followButton->snp().leading).offset(-8);
    });
    followButton->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.trailing.equalToSuperview().offset(-16);
        make.centerY.equalToSuperview();
        // The fixed width holds either title, so the labels pinned to the button's leading edge do
        // not shift when it changes from one to the other.
        make.size.equalTo(core::Size{70, 32});
    });
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    followButton->addTarget(
        weakSelf, [this](ui::Control&) { followTapped(); }, ui::ControlEvent::TouchUpInside);
}

void LiveRoomViewController::setupAudience() {
    audienceTitleLabel->setText("观众");
    audienceTitleLabel->setFont(AppFonts::caption());
    audienceTitleLabel->setTextColor(AppColors::textSecondary());
    view()->addSubview(audienceTitleLabel);

    audienceCollectionView->setBackgroundColor(ui::Color::clear());
    audienceCollectionView->setShowsHorizontalScrollIndicator(false);
    // The cell class has to be registered under this identifier before cellForItemAt can dequeue
    // one by it.
    audienceCollectionView->registerClass<LiveRoom::LiveAudienceCell>(LiveRoom::LiveAudienceCell::reuseIdentifier);
    // The shared pointer to the controller is of another base type, so a dynamic cast is needed to
    // reach the data source side of the same object. Called from the constructor, shared_from_this
    // would throw, which is one reason this work waits for viewDidLoad.
    audienceCollectionView->setDataSource(std::dynamic_pointer_cast<ui::CollectionViewDataSource>(shared_from_this()));
    view()->addSubview(audienceCollectionView);

    audienceTitleLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(streamerInfoView->snp().bottom).offset(16);
        make.leading.equalToSuperview().offset(16);
    });
    audienceCollectionView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(audienceTitleLabel->snp().bottom).offset(8);
        make.leading.equalToSuperview().offset(16);
        make.trailing.equalToSuperview().offset(-16);
        make.height.equalTo(40);
    });
}

// The bar hangs from the bottom of the safe area and not from the audience strip, so it keeps its
// place whatever the height of the parts above.
void LiveRoomViewController::setupBottomBar() {
    ui::View& root = *view();
    root.addSubview(bottomBarView);

    ui::TextAttributes placeholder;
    placeholder.foregroundColor = ui::Color::white().withAlphaComponent(0.5);
    danmakuTextField->setAttributedPlaceholder(ui::AttributedString("发弹幕...", placeholder));
    danmakuTextField->setBackgroundColor(AppColors::darkSurface());
    danmakuTextField->setTextColor(ui::Color::white());
    danmakuTextField->setFont(AppFonts::body());
    // Half of the field's height of 32, which gives it fully round ends; the send button below
    // uses the same pair of numbers.
    danmakuTextField->layer().setCornerRadius(16);
    danmakuTextField->setLeftView(makeFieldSpacer());
    danmakuTextField->setLeftViewMode(ui::TextFieldViewMode::Always);
    danmakuTextField->setRightView(makeFieldSpacer());
    danmakuTextField->setRightViewMode(ui::TextFieldViewMode::Always);
    bottomBarView->addSubview(danmakuTextField);

    sendDanmakuButton->setTitle("发送");
    sendDanmakuButton->titleLabel().setFont(AppFonts::body());
    sendDanmakuButton->setTitleColor(ui::Color::white());
    sendDanmakuButton->setBackgroundColor(AppColors::primaryDark());
    sendDanmakuButton->layer().setCornerRadius(16);
    bottomBarView->addSubview(sendDanmakuButton);

    likeButton->setImage(ui::Image::systemName("heart"));
    // The filled heart belongs to the selected state, so likeTapped changes the picture by setting
    // selected and never touches the image.
    likeButton->setImage(ui::Image::systemName("heart.fill"), ui::ControlState::Selected);
    likeButton->setTintColor(AppColors::neonPurple());
    bottomBarView->addSubview(likeButton);

    shareButton->setImage(ui::Image::systemName("square.and.arrow.up"));
    shareButton->setTintColor(ui::Color::white());
    bottomBarView->addSubview(shareButton);

    bottomBarView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.trailing.equalToSuperview();
        make.bottom.equalTo(root.safeAreaLayoutGuide().snp().bottom);
        make.height.equalTo(60);
    });
    danmakuTextField->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(16);
        make.centerY.equalToSuperview();
        make.height.equalTo(32);
        // Field and send button are laid out from the left, share and like from the right, and
        // nothing ties the two groups together. On a bar 400 wide the field runs from 16 to 216,
        // the send button from 224 to 284, and the like button starts at 308, a gap of 24. A wider
        // button or field eats into that gap.
        make.width.equalTo(bottomBarView->snp().width).multipliedBy(0.5);
    });
    sendDanmakuButton->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(danmakuTextField->snp().trailing).offset(8);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{60, 32});
    });
    shareButton->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.trailing.equalToSuperview().offset(-16);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{32, 32});
    });
    likeButton->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.trailing.equalTo(shareButton->snp().leading).offset(-12);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{32, 32});
    });

    // Held weakly for the same reason as in setupVideoArea: the three buttons are owned by the
    // controller they call.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    sendDanmakuButton->addTarget(
        weakSelf, [this](ui::Control&) { sendDanmakuTapped(); }, ui::ControlEvent::TouchUpInside);
    likeButton->addTarget(
        weakSelf, [this](ui::Control&) { likeTapped(); }, ui::ControlEvent::TouchUpInside);
    shareButton->addTarget(
        weakSelf, [this](ui::Control&) { shareTapped(); }, ui::ControlEvent::TouchUpInside);
}

// ---- Audience strip -----------------------------------------------------------------------------

// A stand-in face for each viewer the stream counts, ten at most: the strip never shows more
// people than the count says.
int LiveRoomViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    // The strip may be asked before the stream has arrived, and it is empty then. updateUI reloads
    // it, which brings the question back here.
    if (!stream) return 0;
    // A count of 3 gives 3, 25 gives 10 and a negative one gives 0. The clamp is done in 64 bits
    // before the cast, so a count too large for an int cannot wrap round.
    return static_cast<int>(std::clamp<int64_t>(stream->viewerCount, 0, audienceCount));
}

std::shared_ptr<ui::CollectionViewCell> LiveRoomViewController::cellForItemAt(ui::CollectionView& collectionView,
                                                                              ui::IndexPath indexPath) {
    // The cell is returned as dequeued: the stream brings a number of viewers, not who they are,
    // so there is nothing to fill in for each index.
    return collectionView.dequeueReusableCell(LiveRoom::LiveAudienceCell::reuseIdentifier, indexPath);
}

// ---- Loading ------------------------------------------------------------------------------------

// The stream and whether its streamer is followed are read side by side.
void LiveRoomViewController::loadStreamData() {
    // The callback takes a stream and not a Result, so it runs only when there is one; a failed
    // read is left to load. A later read replaces the whole stream, and updateUI redraws from it.
    NetworkService::getLiveStreamDetail(streamId, load.read([this](LiveStreamItem loaded) {
        stream = std::move(loaded);
        updateUI();
    }));
    // Does not wait for the stream. Whichever reply comes second completes what updateFollowButton
    // needs, and both paths call it.
    loadFollowState();
}

// A guest follows nobody; a signed-in viewer's followings say whether the streamer is among them.
// Until that is known, no follow is offered.
void LiveRoomViewController::loadFollowState() {
    if (!CacheService::shared().isLoggedIn()) {
        // An empty set is not the same as no set: it says that nobody is followed, which lets the
        // follow button appear, while nullopt says that it is not known yet and keeps the button
        // hidden.
        followedUserIds.emplace();
        updateFollowButton();
        return;
    }
    NetworkService::getFollowings(load.read("following", [this](std::vector<UserItem> users) {
        // Starts from a new empty set instead of adding to the old one, so a streamer no longer in
        // the followings drops out when they are read again.
        followedUserIds.emplace();
        for (const UserItem& user : users) followedUserIds->insert(user.id);
        updateFollowButton();
    }));
}

// The entry is told once, when the screen opens; reading the stream again tells it no more.
void LiveRoomViewController::enterStream() {
    // The result is ignored on purpose of the empty callback: a failed report shows nothing and
    // holds nothing up.
    NetworkService::enterLiveStream(streamId, [](Result<bool>) {});
}

void LiveRoomViewController::updateUI() {
    // Everything below reads the stream, so there must be one; the labels stay empty until then.
    if (!stream) return;
    streamerNameLabel->setText(stream->streamer);
    streamTitleLabel->setText(stream->title);
    viewerCountLabel->setText(std::to_string(stream->viewerCount) + "人在看");
    updateFollowButton();
    // The number of cells comes from the viewer count, so a new stream has to make the strip ask
    // again.
    audienceCollectionView->reloadData();
}

// Following, the button turns from a filled one to an outlined one: its cyan title would not read
// on the filled blue.
void LiveRoomViewController::updateFollowButton() {
    // Both halves are needed: the stream names the streamer and the set says whether they are
    // followed. With only one of them the button stays hidden.
    const bool known = stream && followedUserIds;
    followButton->setHidden(!known);
    if (!known) return;
    const bool following = followedUserIds->contains(stream->streamerId);
    // Brings up the title and title colour that setupStreamerCard stored for this state; the
    // background and the border are not kept by state and are set by hand.
    followButton->setSelected(following);
    followButton->setBackgroundColor(following ? AppColors::cyberCyan().withAlphaComponent(0.15)
                                               : AppColors::primaryDark());
    followButton->layer().setBorderWidth(following ? 1 : 0);
}

// ---- Actions ------------------------------------------------------------------------------------

void LiveRoomViewController::closeTapped() {
    // Does nothing when the controller is not in a navigation stack.
    if (ui::NavigationController* navigation = navigationController()) navigation->popViewController(true);
}

void LiveRoomViewController::followTapped() {
    // A follow is a write: one at a time, and only once it is known whether the streamer is
    // followed. The back end's follow only ever adds the streamer, so a tap while following sends
    // nothing and says what the server holds.
    if (!stream || !followedUserIds || isFollowPending) return;
    // Copied so that the answer is recorded for the streamer who was tapped, even if a new read
    // replaces the stream in the meantime.
    const int64_t streamerId = stream->streamerId;
    if (followedUserIds->contains(streamerId)) {
        Toast::showInfo("已关注", *view());
        return;
    }
    // Raised before the request goes out, so a second tap stops at the check above until the
    // answer arrives.
    isFollowPending = true;
    // Its answer outranks a follow state read before it.
    NetworkService::followStreamer(streamerId, load.write([this, streamerId](Result<bool> result) {
        // Lowered before the result is looked at, so a failed follow can be tried again just like
        // a finished one.
        isFollowPending = false;
        if (!result) {
            Toast::showError(result.error().localizedDescription(), *view());
            return;
        }
        if (!followedUserIds) followedUserIds.emplace();
        // The set is brought up to date here without reading the followings again. The button then
        // shows the follow, and the next tap ends in the notice that the streamer is already
        // followed.
        followedUserIds->insert(streamerId);
        updateFollowButton();
        Toast::showSuccess("已关注", *view());
    }));
}

void LiveRoomViewController::likeTapped() {
    // A like is a write: one at a time. The back end toggles it, and its reply says which.
    if (isLikePending) return;
    isLikePending = true;
    // Kept so that a failed like can put the heart back as it was before the tap.
    const bool wasLiked = likeButton->isSelected();
    // The heart fills at once, before the answer. If it was filled already it stays so, and a
    // reply that the like was taken back empties it afterwards.
    likeButton->setSelected(true);
    NetworkService::likeLiveStream(streamId,
                                   whileAlive(*this, [this, wasLiked](Result<std::map<std::string, bool>> result) {
                                       isLikePending = false;
                                       if (!result) {
                                           likeButton->setSelected(wasLiked);
                                           Toast::showError(result.error().localizedDescription(), *view());
                                           return;
                                       }
                                       const auto liked = result->find("liked");
                                       // A reply without "liked" counts as a like. So no entry or
                                       // true leaves the heart filled, and only an explicit false
                                       // empties it.
                                       const bool nowLiked = liked == result->end() || liked->second;
                                       likeButton->setSelected(nowLiked);
                                       if (nowLiked) Toast::showSuccess("点赞成功", *view());
                                       else Toast::showInfo("已取消点赞", *view());
                                   }));
}

void LiveRoomViewController::sendDanmakuTapped() {
    // Sent to the stream's room; the text stays until the back end has taken it.
    const std::string text = danmakuTextField->text();
    // An empty field sends nothing, and neither does a tap while an earlier danmaku is still
    // waiting for its answer.
    if (text.empty() || isSendingDanmaku) return;
    isSendingDanmaku = true;
    NetworkService::sendDanmaku(streamId, text, std::nullopt, whileAlive(*this, [this, text](Result<bool> result) {
                                    // Lowered for both outcomes; after a failure the text is still
                                    // in the field and can be sent again with one tap.
                                    isSendingDanmaku = false;
                                    if (!result) {
                                        Toast::showError(messageAfter("弹幕发送失败: ", result.error()), *view());
                                        return;
                                    }
                                    // The field can be edited while the request is under way, so
                                    // it is cleared only if it still holds what was sent. Send
                                    // "hi", go on typing to "hi all" before the answer, and "hi
                                    // all" stays.
                                    if (danmakuTextField->text() == text) danmakuTextField->setText("");
                                    danmakuTextField->resignFirstResponder();
                                    Toast::showSuccess("弹幕已发送", *view());
                                }));
}

void LiveRoomViewController::shareTapped() {
    // Taken from the label, which is empty until updateUI has run or when the stream has no title;
    // the fixed wording stands in for both cases.
    const std::string title = streamTitleLabel->text().empty() ? "直播分享" : streamTitleLabel->text();
    std::vector<ui::ActivityViewController::Item> items{title + " - Quenvaro直播"};
    // This is the symbol setupVideoArea put in the placeholder, not a frame of the stream. Without
    // an image only the text is shared.
    if (std::shared_ptr<ui::Image> picture = videoPlaceholderView->image()) items.emplace_back(picture);
    auto sheet = ui::ActivityViewController::make(std::move(items));
    // Where the sheet appears as a popover it needs a view to be anchored to, and that has to be
    // set before it is presented.
    sheet->popoverPresentationController()->setSourceView(view());
    present(sheet, true);
}
