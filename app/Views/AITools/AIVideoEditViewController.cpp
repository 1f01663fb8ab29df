/*
 * Runs enhancement, subtitling and trimming of one video on the server, and plays the enhanced
 * result in an embedded player. Each action reads videoURL when it starts, marks its own button
 * busy, sends the address and frees the button in the reply handler. The buttons are independent,
 * so an enhancement and a subtitle request can be out together. Trimming goes through a dialog
 * first, so its checks are split between trim() and startTrim(). The actions leave videoURL as it
 * is: an enhanced result goes to the player, while export still shares the address the screen was
 * given.
 */
#include "Views/AITools/AIVideoEditViewController.h"

#include <string>
#include <utility>
#include <vector>

#include "Constants/AppColors.h"
#include "Services/NetworkService.h"
#include "Utils/WebURL.h"
#include "Views/AITools/AIToolForm.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "platform/media/playback/Player.h"
#include "platform/media/playback/PlayerViewController.h"
#include "platform/ui/controllers/ActivityViewController.h"
#include "platform/ui/controllers/AlertAction.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/StackView.h"

namespace {

constexpr const char* enhancePath = "/ai/video/enhance";
constexpr const char* subtitlePath = "/ai/video/subtitle";
constexpr const char* trimPath = "/ai/video/trim";
constexpr const char* enhanceTitle = "AI 画质增强";
constexpr const char* enhanceBusyTitle = "画质增强中...";
constexpr const char* subtitleTitle = "自动生成字幕";
constexpr const char* subtitleBusyTitle = "字幕生成中...";
constexpr const char* trimTitle = "智能裁剪";
constexpr const char* trimBusyTitle = "裁剪中...";
// Room the player's controls take along the box's bottom edge.
constexpr double playerControlsHeight = 44;

// The processed video's address (enhancement and trimming).
struct VideoEditResponse {
    std::string outputUrl;
};

// Shared by enhance() and startTrim(), whose replies carry the address under the same key.
Decoded<VideoEditResponse> readVideoEditResponse(JsonObjectReader& r) {
    VideoEditResponse reply;
    r.required("outputUrl", reply.outputUrl);
    return r.finish(std::move(reply));
}

// The subtitle file's address.
struct SubtitleResponse {
    std::string subtitleUrl;
};

Decoded<SubtitleResponse> readSubtitleResponse(JsonObjectReader& r) {
    SubtitleResponse reply;
    r.required("subtitleUrl", reply.subtitleUrl);
    return r.finish(std::move(reply));
}

// The height is fixed here, so the buttons need no further constraints when they go into the
// options stack. Colours are set on the button itself, and the tint is what colours the title of a
// System button.
std::shared_ptr<ui::Button> makeEditOption(const std::string& title) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::System);
    button->setTitle(title);
    button->setBackgroundColor(ui::Color::systemGray5());
    // The system blue is too faint for a title on the light grey; a deeper blue reads there.
    button->setTintColor(
        ui::Color::dynamic(AppColors::primaryDark(), ui::Color::systemBlue().resolved(ui::UserInterfaceStyle::Dark)));
    button->layer().setCornerRadius(8);
    button->heightAnchor().constraintEqualToConstant(44)->setActive(true);
    return button;
}

// An action's button while its request is on its way: off, and titled so.
void showActionBusy(ui::Button& button, bool busy, const char* idleTitle, const char* busyTitle) {
    // State and title follow one flag, so they cannot disagree. The titles come from the caller,
    // which must pass the same pair when it starts and when it ends, or the button returns under
    // another action's name.
    button.setEnabled(!busy);
    button.setTitle(busy ? busyTitle : idleTitle);
}

// A result the player can open: a web address (the player reads nothing else).
std::optional<core::URL> playableURL(const std::string& text) { return webURL(text); }

} // namespace

AIVideoEditViewController::AIVideoEditViewController()
    : videoContainer(std::make_shared<ui::View>()),
      player(std::make_shared<media::PlayerViewController>()),
      emptyVideoView(std::make_shared<ui::StackView>()),
      editOptionsStack(std::make_shared<ui::StackView>()),
      enhanceButton(makeEditOption(enhanceTitle)),
      subtitleButton(makeEditOption(subtitleTitle)),
      trimButton(makeEditOption(trimTitle)),
      exportButton(AIToolForm::makeActionButton("导出视频")) {
    // The controls show even before a video is loaded, which is why the empty notice is placed
    // clear of them.
    player->setShowsPlaybackControls(true);
}

AIVideoEditViewController::~AIVideoEditViewController() = default;

void AIVideoEditViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
}

void AIVideoEditViewController::setupViews() {
    setTitle("AI 视频编辑");
    view()->setBackgroundColor(ui::Color::systemBackground());

    videoContainer->setBackgroundColor(ui::Color::black());
    videoContainer->layer().setCornerRadius(12);
    // An edge, so that the black box shows on a black page too.
    videoContainer->layer().setBorderWidth(1);
    videoContainer->layer().setBorderColor(ui::Color::systemGray4());
    // Without clipping, the player's square corners would stick out over the container's rounded
    // ones.
    videoContainer->setClipsToBounds(true);
    videoContainer->heightAnchor().constraintEqualToConstant(200)->setActive(true);
    // The player goes in before the notice: subviews added later lie on top, and in the other
    // order the player would cover the notice.
    setupPlayer();
    setupEmptyVideoView();

    editOptionsStack->setAxis(ui::LayoutAxis::Vertical);
    editOptionsStack->setSpacing(12);
    for (const auto& option : {enhanceButton, subtitleButton, trimButton}) editOptionsStack->addArrangedSubview(option);
    enhanceButton->addTarget(
        weak_from_this(), [this](ui::Control&) { enhance(); }, ui::ControlEvent::TouchUpInside);
    subtitleButton->addTarget(
        weak_from_this(), [this](ui::Control&) { subtitle(); }, ui::ControlEvent::TouchUpInside);
    trimButton->addTarget(
        weak_from_this(), [this](ui::Control&) { trim(); }, ui::ControlEvent::TouchUpInside);
    exportButton->addTarget(
        weak_from_this(), [this](ui::Control&) { exportVideo(); }, ui::ControlEvent::TouchUpInside);

    auto stack = AIToolForm::makeStack({videoContainer, editOptionsStack, exportButton}, 20);
    AIToolForm::placeInScrollView(*this, stack);
}

// Embeds the player as a child controller. The order matters: addChild() before its view enters
// the hierarchy, didMoveToParent() once the view is in place, so that the child is told of its new
// parent at the right moments.
void AIVideoEditViewController::setupPlayer() {
    addChild(player);
    ui::View& playerView = *player->view();
    // Otherwise the view's autoresizing mask would add constraints of its own, in conflict with
    // the four edges pinned below.
    playerView.setTranslatesAutoresizingMaskIntoConstraints(false);
    videoContainer->addSubview(player->view());
    ui::LayoutConstraint::activate({
        playerView.topAnchor().constraintEqualTo(videoContainer->topAnchor()),
        playerView.leadingAnchor().constraintEqualTo(videoContainer->leadingAnchor()),
        playerView.trailingAnchor().constraintEqualTo(videoContainer->trailingAnchor()),
        playerView.bottomAnchor().constraintEqualTo(videoContainer->bottomAnchor()),
    });
    player->didMoveToParent(this);
}

// Says so while the player holds no video, above the player's controls.
void AIVideoEditViewController::setupEmptyVideoView() {
    auto symbol = std::make_shared<ui::ImageView>(ui::Image::systemName("film"));
    symbol->setTintColor(ui::Color::systemGray());
    symbol->setContentMode(ui::ContentMode::ScaleAspectFit);
    auto caption = std::make_shared<ui::Label>();
    caption->setText("暂无视频");
    caption->setFont(ui::Font::systemFont(14));
    caption->setTextColor(ui::Color::lightGray());
    emptyVideoView->setAxis(ui::LayoutAxis::Vertical);
    emptyVideoView->setAlignment(ui::StackView::Alignment::Center);
    emptyVideoView->setSpacing(8);
    emptyVideoView->addArrangedSubview(symbol);
    emptyVideoView->addArrangedSubview(caption);
    // The notice lies over the player, so it must let touches through to the controls beneath.
    emptyVideoView->setUserInteractionEnabled(false);
    emptyVideoView->setTranslatesAutoresizingMaskIntoConstraints(false);
    videoContainer->addSubview(emptyVideoView);
    // The notice is centred in the room above the controls, not in the whole box. In a box 200
    // high with 44 for the controls, 156 are left, whose middle is at 78; that is the box's
    // middle, 100, less 44 / 2 = 22.
    ui::LayoutConstraint::activate({
        symbol->widthAnchor().constraintEqualToConstant(36),
        symbol->heightAnchor().constraintEqualToConstant(36),
        emptyVideoView->centerXAnchor().constraintEqualTo(videoContainer->centerXAnchor()),
        emptyVideoView->centerYAnchor().constraintEqualTo(videoContainer->centerYAnchor(), -playerControlsHeight / 2),
    });
}

void AIVideoEditViewController::enhance() {
    // Leaves before the busy state is set, so a tap without a video changes nothing on the screen.
    if (!videoURL) return;
    showActionBusy(*enhanceButton, true, enhanceTitle, enhanceBusyTitle);
    NetworkService::request<VideoEditResponse>(
        enhancePath, "POST", Params{{"video_url", videoURL->absoluteString()}, {"enhance", true}},
        readVideoEditResponse, whileAlive(*this, [this](Result<VideoEditResponse> result) {
            // Comes before the result is looked at, so that success, failure and an address that
            // cannot be played all free the button.
            showActionBusy(*enhanceButton, false, enhanceTitle, enhanceBusyTitle);
            if (!result) {
                Toast::showError(result.error().localizedDescription(), *view());
                return;
            }
            // Loaded for the user to start: the player waits for its play button.
            if (const std::optional<core::URL> output = playableURL(result->outputUrl)) {
                // Replaces whatever an earlier enhancement had loaded. An address that
                // playableURL() turns down does not get here, and the player and the notice stay
                // as they were.
                player->setPlayer(media::Player::make(*output));
                // Nothing in this class shows the notice again, so it must be hidden only once the
                // player has been given a video.
                emptyVideoView->setHidden(true);
            }
        }));
}

// Follows the same course as enhance() but leaves the player alone; the outcome is told in a
// toast.
void AIVideoEditViewController::subtitle() {
    if (!videoURL) return;
    showActionBusy(*subtitleButton, true, subtitleTitle, subtitleBusyTitle);
    NetworkService::request<SubtitleResponse>(
        subtitlePath, "POST", Params{{"video_url", videoURL->absoluteString()}}, readSubtitleResponse,
        whileAlive(*this, [this](Result<SubtitleResponse> result) {
            showActionBusy(*subtitleButton, false, subtitleTitle, subtitleBusyTitle);
            if (result) Toast::showSuccess("字幕已生成", *view());
            else Toast::showError(result.error().localizedDescription(), *view());
        }));
}

void AIVideoEditViewController::trim() {
    if (!videoURL) {
        Toast::showInfo("暂无视频，无法裁剪", *view());
        return;
    }
    auto alert = ui::AlertController::make("智能裁剪", "AI 将自动裁剪精彩片段", ui::AlertControllerStyle::Alert);
    // Confirming only calls startTrim(); no request is out and the button is not busy while the
    // dialog is open. The dialog's handler may run late, so it is bound to the life of this
    // screen.
    alert->addAction(ui::AlertAction::make("开始", ui::AlertActionStyle::Default,
                                           whileAlive(*this, [this](ui::AlertAction&) { startTrim(); })));
    // Has no handler: cancelling closes the dialog and, as nothing was started, there is nothing
    // to undo.
    alert->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    present(alert, true);
}

// Repeats the test for a video made in trim(), because setVideoURL() may clear or replace the
// address while the dialog is open. The address sent is therefore the one held when the user
// confirms, not the one held when the dialog appeared.
void AIVideoEditViewController::startTrim() {
    // The dialog may have been open while the button went busy.
    if (!videoURL || !trimButton->isEnabled()) return;
    showActionBusy(*trimButton, true, trimTitle, trimBusyTitle);
    NetworkService::request<VideoEditResponse>(trimPath, "POST", Params{{"video_url", videoURL->absoluteString()}},
                                               readVideoEditResponse,
                                               whileAlive(*this, [this](Result<VideoEditResponse> result) {
                                                   showActionBusy(*trimButton, false, trimTitle, trimBusyTitle);
                                                   if (result) Toast::showSuccess("裁剪完成", *view());
                                                   else
                                                       Toast::showError(result.error().localizedDescription(), *view());
                                               }));
}

void AIVideoEditViewController::exportVideo() {
    // Besides skipping the empty case, this makes the dereference below valid; an empty optional
    // must not be dereferenced.
    if (!videoURL) return;
    present(ui::ActivityViewController::make({*videoURL}), true);
}
