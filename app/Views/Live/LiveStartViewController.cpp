/*
 * Takes a broadcast from a form to the air and back down again. A tap on start creates a room,
 * starts it on the back end, asks for camera and microphone, and then attaches the devices,
 * connects and publishes as a chain of asynchronous steps. `state` records how far this has come,
 * and late replies check it before they act. `liveRoomId` is set while a started room still has to
 * be ended; stopping, failing and leaving all tear the streaming objects down and send that
 * request. Teardown puts the form back, so a failed attempt can be repeated on the same screen.
 */
#include "Views/Live/LiveStartViewController.h"

#include "Constants/AppColors.h"
#include "Services/Endpoints/LiveRoomEndpoints.h"
#include "Services/Network/FailureWords.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/URL.h"
#include "platform/media/capture/CaptureDevice.h"
#include "platform/media/streaming/MediaMixer.h"
#include "platform/media/streaming/PreviewView.h"
#include "platform/media/streaming/RTMPConnection.h"
#include "platform/media/streaming/RTMPStream.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/input/TapGestureRecognizer.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"

namespace {

using Step = std::function<void(std::function<void(std::optional<std::string> error)> next)>;

// Runs `steps` one after another, each once the one before has answered; the first error ends
// the run. `finish` hears that error, or none.
void runSteps(std::shared_ptr<std::vector<Step>> steps, size_t index,
              std::function<void(std::optional<std::string> error)> finish) {
    // Also the way out for an empty list: `finish` is then called at once, before runSteps
    // returns. With three steps the indexes run 0, 1, 2, and the call with 3 ends the run.
    if (index >= steps->size()) {
        finish(std::nullopt);
        return;
    }
    (*steps)[index]([steps, index, finish](std::optional<std::string> error) {
        // The closure holds the shared vector, so the steps and whatever they captured stay alive
        // until the last answer, even if the caller has long returned.
        if (error) finish(std::move(error));
        else runSteps(steps, index + 1, finish);
    });
}

// The streaming component's words, with the room's stream key taken out wherever it appears.
std::string withoutKey(std::string text, const std::string& key) {
    // An empty key is found at every position, so the loop below would keep inserting without end.
    if (key.empty()) return text;
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at))
        text.replace(at, key.size(), "***");
    return text;
}

// What a failed step shows the user: the component's words alone. Its detail (the server's
// address, the system's reason) goes to the log.
std::optional<std::string> errorOf(const media::StreamingResult& result, const std::string& key) {
    // No value means success here, which is what runSteps expects from a step in order to go on to
    // the next one.
    if (result) return std::nullopt;
    core::log("live: publishing failed: " + withoutKey(result.error().logText(), key));
    return withoutKey(result.error().description, key);
}

// Ends a started room on the back end. Sent again, with a doubling wait, while it fails in transit
// or on the server; a refusal (the room is not ours, or gone) is final. Holds nothing of the screen,
// which may be gone by then.
void stopRoom(int64_t roomId, int retriesLeft, double delay) {
    // The handler captures plain values, so a retry needs no screen. With 3 retries and a delay of
    // 2, failing requests are followed by waits of 2, 4 and 8, which makes four requests before
    // the failure is logged.
    NetworkService::stopLive(roomId, [roomId, retriesLeft, delay](Result<bool>&& result) {
        if (result) return;
        const NetworkError& error = result.error();
        // A server error counts as passing only from code 500 upwards. Other kinds of failure
        // would get the same answer again, so they go straight to the log.
        const bool transient = error.kind() == NetworkError::Kind::networkError ||
                               (error.kind() == NetworkError::Kind::serverError && error.code() >= 500);
        if (!transient || retriesLeft <= 0) {
            core::log("live: room " + std::to_string(roomId) + " was not stopped: " + error.localizedDescription());
            return;
        }
        core::DispatchQueue::main().asyncAfter(
            delay, [roomId, retriesLeft, delay] { stopRoom(roomId, retriesLeft - 1, delay * 2); });
    });
}

// The order matters beyond the display: a chip's position is its tag, and the position plus one is
// sent as the category when the room is created. Reordering or inserting entries changes what is
// sent.
std::vector<LiveStartViewController::Category> makeCategories() {
    return {{"游戏", "gamecontroller.fill"}, {"音乐", "music.note"}, {"聊天", "message.fill"},
            {"学习", "book.fill"},           {"生活", "house.fill"}, {"其他", "star.fill"}};
}

} // namespace

// The preview is made once and serves each broadcast of this screen. It is joined to a new mixer
// at every start and has to be taken off that mixer again during teardown.
LiveStartViewController::LiveStartViewController()
    : titleTextField(std::make_shared<ui::TextField>()),
      coverLabel(std::make_shared<ui::Label>()),
      coverButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      categoryLabel(std::make_shared<ui::Label>()),
      categories(makeCategories()),
      categoryScrollView(std::make_shared<ui::ScrollView>()),
      categoryStackView(std::make_shared<ui::StackView>()),
      startButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      stopButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      tipLabel(std::make_shared<ui::Label>()),
      previewView(std::make_shared<media::PreviewView>()) {}

namespace {

// Behind a caption: the page's own black, nearly opaque.
ui::Color captionBacking() { return AppColors::deepSpaceBlack().withAlphaComponent(0.9); }

} // namespace

// Also covers a teardown that was still running when the screen went: its closing handler no
// longer runs then, but `liveRoomId` is still set and the request goes out from here. After a
// normal stop the id is 0 and nothing is sent.
LiveStartViewController::~LiveStartViewController() {
    // Released with a room still on air (the app closing, or a handler that found the screen gone).
    sendStopRequest();
}

void LiveStartViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    setupCategories();
    setupKeyboardDismissal();
    // The button belongs to this screen, so it is given a weak pointer as its target; a strong one
    // would close a cycle.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    stopButton->addTarget(
        weakSelf, [this](ui::Control&) { stopLiveTapped(); }, ui::ControlEvent::TouchUpInside);
}

void LiveStartViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (ui::NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    setTitle("开启直播");
}

void LiveStartViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Leaving counts only when this screen or the navigation controller around it is being
    // dismissed. Disappearing for another reason, such as a picker placed over the page, must not
    // end a broadcast.
    ui::ViewController* stack = navigationController();
    if (isBeingDismissed() || (stack && stack->isBeingDismissed())) leave();
}

// ---- The form -----------------------------------------------------------------------------------

void LiveStartViewController::setupUI() {
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::deepSpaceBlack());
    // Kept in a member because showForm takes the item out of the bar while live and has to put
    // the same one back afterwards.
    cancelItem = std::make_shared<ui::BarButtonItem>(ui::BarButtonItem::SystemItem::Cancel,
                                                     whileAlive(*this, [this] { dismissTapped(); }));
    cancelItem->setTintColor(AppColors::cyberCyan());
    navigationItem().setRightBarButtonItem(cancelItem);

    titleTextField->setPlaceholder("输入直播标题...");
    titleTextField->setFont(ui::Font::systemFont(16));
    titleTextField->setTextColor(AppColors::textPrimary());
    titleTextField->setBackgroundColor(AppColors::darkSurface());
    titleTextField->layer().setCornerRadius(10);
    titleTextField->layer().setBorderWidth(1);
    titleTextField->layer().setBorderColor(AppColors::border());
    // An empty view 16 wide serves as the inner margin before the text.
    titleTextField->setLeftView(std::make_shared<ui::View>(ui::Rect{0, 0, 16, 50}));
    titleTextField->setLeftViewMode(ui::TextFieldViewMode::Always);
    // shared_from_this gives a pointer to the view controller base; the delegate is another base
    // of this class, so a dynamic cast is needed to get across.
    titleTextField->setDelegate(std::dynamic_pointer_cast<ui::TextFieldDelegate>(shared_from_this()));
    root.addSubview(titleTextField);

    coverLabel->setText("直播封面");
    coverLabel->setFont(ui::Font::systemFont(14, ui::FontWeight::Semibold));
    coverLabel->setTextColor(AppColors::textSecondary());
    // While live the camera picture lies behind the form: the form's captions keep a dark backing
    // of their own, so they read on any picture.
    coverLabel->setBackgroundColor(captionBacking());
    root.addSubview(coverLabel);

    coverButton->setBackgroundColor(AppColors::darkSurface());
    coverButton->layer().setCornerRadius(12);
    coverButton->layer().setBorderWidth(1);
    coverButton->layer().setBorderColor(AppColors::border());
    coverButton->setImage(ui::Image::systemName("photo.on.rectangle.angled"));
    coverButton->setTitle("选择封面图片");
    coverButton->titleLabel().setFont(ui::Font::systemFont(14));
    coverButton->setTintColor(AppColors::cyberCyan());
    coverButton->setTitleColor(AppColors::cyberCyan());
    coverButton->setTitleEdgeInsets({0, 8, 0, 0});
    coverButton->setClipsToBounds(true);
    root.addSubview(coverButton);

    categoryLabel->setText("选择分类");
    categoryLabel->setFont(ui::Font::systemFont(14, ui::FontWeight::Semibold));
    categoryLabel->setTextColor(AppColors::textSecondary());
    categoryLabel->setBackgroundColor(captionBacking());
    root.addSubview(categoryLabel);

    categoryScrollView->setShowsHorizontalScrollIndicator(false);
    root.addSubview(categoryScrollView);
    categoryStackView->setAxis(ui::LayoutAxis::Horizontal);
    categoryStackView->setSpacing(10);
    categoryStackView->setAlignment(ui::StackView::Alignment::Center);
    categoryScrollView->addSubview(categoryStackView);

    startButton->setTitle("开始直播");
    startButton->titleLabel().setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));
    startButton->setTintColor(ui::Color::white());
    startButton->setTitleColor(ui::Color::white());
    startButton->setTitleColor(ui::Color::white().withAlphaComponent(0.75), ui::ControlState::Disabled);
    startButton->setBackgroundColor(AppColors::neonPurpleLight());
    startButton->layer().setCornerRadius(24);
    startButton->layer().setShadowColor(AppColors::neonPurple());
    startButton->layer().setShadowOpacity(0.4);
    startButton->layer().setShadowOffset({0, 4});
    startButton->layer().setShadowRadius(8);
    root.addSubview(startButton);

    tipLabel->setText("开始直播即表示同意社区规范，请文明直播");
    tipLabel->setFont(ui::Font::systemFont(12));
    tipLabel->setTextColor(AppColors::textTertiary());
    tipLabel->setTextAlignment(ui::TextAlignment::Center);
    tipLabel->setBackgroundColor(captionBacking());
    root.addSubview(tipLabel);

    // The stop button is only styled here. It joins the page, and receives its constraints, in
    // showStreamingUI.
    stopButton->setTitle("结束直播");
    stopButton->titleLabel().setFont(ui::Font::systemFont(15, ui::FontWeight::Semibold));
    stopButton->setTintColor(ui::Color::white());
    stopButton->setTitleColor(ui::Color::white());
    stopButton->setBackgroundColor(ui::Color::systemRed());
    stopButton->layer().setCornerRadius(22);
    stopButton->setHidden(true);

    // Constraints come after all the form's views have been added, since they refer to the
    // superview and to neighbouring views. The form is laid out from the top down, while the start
    // button and the tip are built up from the bottom edge.
    titleTextField->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(root.safeAreaLayoutGuide().snp().top).offset(24);
        make.leading.equalToSuperview().offset(20);
        make.trailing.equalToSuperview().offset(-20);
        make.height.equalTo(50);
    });
    coverLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(titleTextField->snp().bottom).offset(24);
        make.leading.equalToSuperview().offset(20);
    });
    coverButton->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(coverLabel->snp().bottom).offset(12);
        make.leading.equalToSuperview().offset(20);
        make.trailing.equalToSuperview().offset(-20);
        make.height.equalTo(160);
    });
    categoryLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(coverButton->snp().bottom).offset(24);
        make.leading.equalToSuperview().offset(20);
    });
    categoryScrollView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(categoryLabel->snp().bottom).offset(12);
        make.leading.trailing.equalToSuperview();
        make.height.equalTo(80);
    });
    // Tying the stack to the content guide makes the chips define the scrollable width: six chips
    // of 72, five gaps of 10 and a margin of 20 on either side give 432 + 50 + 40 = 522. The
    // height equals that of the scroll view, so the row does not scroll vertically.
    categoryStackView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(categoryScrollView->contentLayoutGuide().snp().top);
        make.leading.equalTo(categoryScrollView->contentLayoutGuide().snp().leading).offset(20);
        make.trailing.equalTo(categoryScrollView->contentLayoutGuide().snp().trailing).offset(-20);
        make.bottom.equalTo(categoryScrollView->contentLayoutGuide().snp().bottom);
        make.height.equalTo(categoryScrollView);
    });
    startButton->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(40);
        make.trailing.equalToSuperview().offset(-40);
        make.height.equalTo(48);
        make.bottom.equalTo(tipLabel->snp().top).offset(-20);
    });
    tipLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.bottom.equalTo(root.safeAreaLayoutGuide().snp().bottom).offset(-20);
        make.leading.equalToSuperview().offset(20);
        make.trailing.equalToSuperview().offset(-20);
    });

    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    coverButton->addTarget(
        weakSelf, [this](ui::Control&) { selectCover(); }, ui::ControlEvent::TouchUpInside);
    startButton->addTarget(
        weakSelf, [this](ui::Control&) { startLiveTapped(); }, ui::ControlEvent::TouchUpInside);
}

// Builds one chip per category. The tag carries the position, which is how a single tap handler
// can tell the chips apart.
void LiveStartViewController::setupCategories() {
    for (size_t index = 0; index < categories.size(); ++index) {
        auto chip = std::make_shared<ui::View>();
        chip->setBackgroundColor(AppColors::darkSurface());
        chip->layer().setCornerRadius(12);
        chip->layer().setBorderWidth(1);
        chip->setTag(static_cast<int>(index));

        auto icon = std::make_shared<ui::ImageView>(ui::Image::systemName(categories[index].icon));
        icon->setContentMode(ui::ContentMode::ScaleAspectFit);
        // The icon has to be added first and the name last: updateCategoryChips finds them as the
        // first and last subviews.
        chip->addSubview(icon);
        auto name = std::make_shared<ui::Label>();
        name->setText(categories[index].name);
        name->setFont(ui::Font::systemFont(12));
        name->setTextAlignment(ui::TextAlignment::Center);
        chip->addSubview(name);

        // The 60 of height is used from the top: the icon takes 10 to 34, and the name starts 4
        // lower at 38.
        chip->snp().makeConstraints([](ui::ConstraintMaker& make) { make.size.equalTo(core::Size{72, 60}); });
        icon->snp().makeConstraints([](ui::ConstraintMaker& make) {
            make.top.equalToSuperview().offset(10);
            make.centerX.equalToSuperview();
            make.size.equalTo(core::Size{24, 24});
        });
        name->snp().makeConstraints([&](ui::ConstraintMaker& make) {
            make.top.equalTo(icon->snp().bottom).offset(4);
            make.leading.trailing.equalToSuperview();
        });

        chip->addGestureRecognizer(
            std::make_shared<ui::TapGestureRecognizer>(whileAlive(*this, [this](ui::GestureRecognizer& tap) {
                if (tap.view()) categoryTapped(tap.view()->tag());
            })));
        categoryStackView->addArrangedSubview(chip);
    }
    // Chips are made without border or text colours of their own for the selection; this first
    // pass sets them.
    updateCategoryChips();
}

void LiveStartViewController::setupKeyboardDismissal() {
    // A tap anywhere outside the title field puts the keyboard away; the tap still reaches its view.
    auto tap = std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { view()->endEditing(true); });
    tap->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(tap);
}

bool LiveStartViewController::shouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    return true;
}

// The bounds check keeps `selectedCategoryIndex` on an existing category, as startLiveTapped later
// sends a number derived from it.
void LiveStartViewController::categoryTapped(int index) {
    if (index < 0 || index >= static_cast<int>(categories.size())) return;
    selectedCategoryIndex = index;
    updateCategoryChips();
}

// Repaints every chip instead of just two, so it needs no memory of the previous selection and
// also serves for the first colouring.
void LiveStartViewController::updateCategoryChips() {
    const auto& chips = categoryStackView->arrangedSubviews();
    for (size_t position = 0; position < chips.size(); ++position) {
        const bool selected = static_cast<int>(position) == selectedCategoryIndex;
        const ui::Color colour = selected ? AppColors::cyberCyan() : AppColors::textSecondary();
        ui::View& chip = *chips[position];
        chip.layer().setBorderColor(selected ? AppColors::cyberCyan() : AppColors::border());
        // front and back on an empty list are undefined, so a chip without subviews is passed
        // over.
        if (chip.subviews().empty()) continue;
        if (auto* icon = dynamic_cast<ui::ImageView*>(chip.subviews().front().get())) icon->setTintColor(colour);
        if (auto* name = dynamic_cast<ui::Label*>(chip.subviews().back().get())) name->setTextColor(colour);
    }
}

// Editing is switched on because the handler for the chosen picture takes the edited image.
void LiveStartViewController::selectCover() {
    auto picker = std::make_shared<ui::ImagePickerController>();
    picker->setSourceType(ui::ImagePickerSourceType::PhotoLibrary);
    picker->setAllowsEditing(true);
    picker->setDelegate(std::dynamic_pointer_cast<ui::ImagePickerControllerDelegate>(shared_from_this()));
    present(picker, true);
}

void LiveStartViewController::didFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                            const ui::ImagePickerInfo& info) {
    // The cover stays on this screen: nothing uploads it.
    if (info.editedImage) {
        // The button has a tint colour; without the original rendering mode the photo could be
        // drawn as a mask filled with that colour.
        coverButton->setImage(info.editedImage->withRenderingMode(ui::Image::RenderingMode::AlwaysOriginal));
        // The caption is emptied so that the picture stands alone. If no edited image came,
        // picture and caption both stay as they were.
        coverButton->setTitle("");
    }
    picker.dismiss(true);
}

void LiveStartViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker) {
    picker.dismiss(true);
}

// With a started room this hands over to stopLiveTapped, which closes the screen itself once
// teardown is done. In the other states the screen closes right away, and leave sees to a request
// that is still under way.
void LiveStartViewController::dismissTapped() {
    // A started room is never left on air: cancel ends the broadcast first.
    if (liveRoomId > 0 && (state == BroadcastState::preparing || state == BroadcastState::live)) {
        stopLiveTapped();
        return;
    }
    leave();
    dismiss(true);
}

// Settles a broadcast when the screen goes without the stop button. While a request to create or
// start a room is out there is nothing to tear down yet, so a flag is set that its reply will
// read. With nothing begun, or a stop already running, there is nothing to do, which makes a
// second call harmless.
void LiveStartViewController::leave() {
    switch (state) {
    case BroadcastState::creating:
    case BroadcastState::starting: leaving = true; break;
    case BroadcastState::preparing:
    case BroadcastState::live:
        // The state changes before teardown begins, so a start sequence still in progress sees
        // that it has been overtaken and does not go live.
        setState(BroadcastState::stopping);
        tearDownStreaming([] {});
        // Sent without waiting for the teardown steps, since the screen may not last until they
        // have answered.
        sendStopRequest();
        break;
    case BroadcastState::form:
    case BroadcastState::stopping: break;
    }
}

// ---- Going live ---------------------------------------------------------------------------------

void LiveStartViewController::setState(BroadcastState newState) {
    // State changes go through here so that the two buttons agree with it. Stop is enabled only
    // while live; during preparation the cancel item is the way to end a room.
    state = newState;
    // One broadcast at a time: start takes taps only while nothing is under way.
    startButton->setEnabled(state == BroadcastState::form);
    stopButton->setEnabled(state == BroadcastState::live);
}

// The state is checked again although the button is disabled during a broadcast, so a tap that
// still arrives cannot create a second room.
void LiveStartViewController::startLiveTapped() {
    if (state != BroadcastState::form) return;
    const std::string title = titleTextField->text();
    if (title.empty()) {
        Toast::showInfo("请输入直播标题", *view());
        return;
    }
    // Moved on before the request is sent; the form state returns if the title has to be tried
    // again after a failure.
    setState(BroadcastState::creating);
    std::shared_ptr<LoadingView> overlay = LoadingView::show(*view());
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // The overlay ends on every outcome, the reply is taken only while the screen exists.
    auto answered = whileAlive(*this, [weakSelf, this](Result<LiveRoomItem> created) {
        if (!created) {
            Toast::showError(messageAfter("创建房间失败: ", created.error()), *view());
            setState(BroadcastState::form);
            return;
        }
        if (leaving) {
            // Left before the room was started: it is not started at all.
            setState(BroadcastState::form);
            return;
        }
        // From here the reply may mean a room that is on air, so leaving now needs a stop request
        // and not just a dropped reply.
        setState(BroadcastState::starting);
        // This handler is deliberately not wrapped in whileAlive: it has work to do even when the
        // screen is gone, namely to end the room that has just started. It locks the weak pointer
        // itself instead.
        NetworkService::startLive(created->id, [weakSelf, this](Result<LiveRoomItem> started) {
            auto self = weakSelf.lock();
            // The pointer is tested first because `leaving` is a member and may be read only if
            // the screen still exists.
            if (!self || leaving) {
                // Nobody is left to broadcast: the room must not stay on air.
                if (started && started->id > 0) stopRoom(started->id, stopRetries, stopRetryDelay);
                if (self) setState(BroadcastState::form);
                return;
            }
            if (!started) {
                Toast::showError(messageAfter("开启直播失败: ", started.error()), *view());
                setState(BroadcastState::form);
                return;
            }
            // From this point sendStopRequest has a room to end, whichever way the broadcast
            // finishes.
            liveRoomId = started->id;
            Toast::showSuccess("直播已开启", *view());
            // Must come before startStreaming, because the permission replies and the end of the
            // start sequence go on only in this state.
            setState(BroadcastState::preparing);
            startStreaming(*started);
        });
    });
    // Categories are sent counting from 1: the first chip sends 1 and the sixth sends 6. The
    // overlay is hidden outside the guarded handler, so it goes away even if the screen does not
    // live to see the reply.
    NetworkService::createLiveRoom(title, std::nullopt, selectedCategoryIndex + 1,
                                   [overlay, answered](Result<LiveRoomItem> created) mutable {
                                       overlay->hide();
                                       answered(std::move(created));
                                   });
}

// Splits an address into what connect needs and what publish needs. The first piece of the path
// stays with the server and the rest becomes the stream key: the path "/live/room/7" on port 1935
// gives a server ending in ":1935/live" and the key "room/7". A path with a single piece gives an
// empty key.
std::optional<LiveStart::RtmpTarget> LiveStartViewController::parseRtmp(const std::string& address) {
    std::optional<core::URL> url = core::URL::parse(address);
    if (!url) return std::nullopt;
    // Decoding happens before the split, so an escaped slash separates pieces just as a plain one
    // does.
    const std::string path = core::percentDecode(url->path());
    std::vector<std::string> pieces;
    // Empty pieces are dropped, which absorbs leading, doubled and trailing slashes. For
    // "/live/7", length 7, start goes 0, 1, 6 and 8: nothing, "live", "7", end. Setting `end` to
    // the length when no slash is left is what lets the last piece through and the loop finish.
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) pieces.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    if (pieces.empty()) return std::nullopt;
    LiveStart::RtmpTarget target;
    // Begins at 1, as piece 0 belongs to the server. The slash is put only between key pieces, so
    // the key does not start with one.
    for (size_t i = 1; i < pieces.size(); ++i) target.streamKey += (i > 1 ? "/" : "") + pieces[i];
    // An address without a scheme is taken as "rtmp". The port is added below only if the address
    // names one.
    target.server = (url->scheme().empty() ? std::string("rtmp") : url->scheme()) + "://" + url->host();
    if (url->port()) target.server += ":" + std::to_string(*url->port());
    target.server += "/" + pieces.front();
    return target;
}

// A missing, an empty and an unreadable address end the same way. The room is already started by
// now, so the failure goes through abandonBroadcast, which also ends it on the back end.
void LiveStartViewController::startStreaming(const LiveRoomItem& room) {
    std::optional<LiveStart::RtmpTarget> target;
    if (room.rtmpUrl && !room.rtmpUrl->empty()) target = parseRtmp(*room.rtmpUrl);
    if (!target) {
        abandonBroadcast("推流地址无效，请稍后重试");
        return;
    }
    // The camera is asked for first and is required; the microphone is asked for only once the
    // camera has been granted, and its answer is merely passed on.
    media::CaptureDevice::requestAccess(
        media::MediaType::Video, whileAlive(*this, [this, room, target = *target](bool granted) {
            // The user may have cancelled while the permission question was open. The state has
            // moved on in that case, and the answer is ignored.
            if (state != BroadcastState::preparing) return;
            if (!granted) {
                abandonBroadcast("需要相机权限才能直播");
                return;
            }
            media::CaptureDevice::requestAccess(media::MediaType::Audio,
                                                whileAlive(*this, [this, room, target](bool micGranted) {
                                                    if (state == BroadcastState::preparing)
                                                        beginRTMPStream(room, target, micGranted);
                                                }));
        }));
}

// Sets up the objects for one broadcast, queues the steps that bring it on air, and installs the
// handlers that watch it afterwards. Nothing is sent until runSteps at the end.
void LiveStartViewController::beginRTMPStream(const LiveRoomItem&, const LiveStart::RtmpTarget& target,
                                              bool withAudio) {
    auto connection = media::RTMPConnection::make();
    auto stream = media::RTMPStream::make(connection);
    auto mixer = media::MediaMixer::make();
    // One mixer feeds both outputs, so the preview shows the same picture that is sent.
    mixer->addOutput(stream);
    mixer->addOutput(previewView);
    // The members let teardown reach these objects, and they mark the current broadcast: callbacks
    // compare `rtmpStream` with their own stream to find out whether they are out of date.
    rtmpConnection = connection;
    rtmpStream = stream;
    mediaMixer = mixer;

    auto camera = media::CaptureDevice::defaultDevice(media::CaptureDevice::DeviceType::BuiltInWideAngleCamera,
                                                      media::MediaType::Video, media::CaptureDevice::Position::Front);
    // A refused microphone means a broadcast without sound.
    auto microphone = withAudio ? media::CaptureDevice::defaultDevice(media::MediaType::Audio) : nullptr;

    // Copied out so that the steps and handlers can strip it from error texts before these are
    // logged or shown.
    const std::string key = target.streamKey;
    auto steps = std::make_shared<std::vector<Step>>();
    // Without a camera or microphone object its step is simply left out, and the remaining steps
    // run in the same order.
    if (camera)
        steps->push_back([mixer, camera, key](auto next) {
            mixer->attachVideo(camera, [next, key](media::StreamingResult r) { next(errorOf(r, key)); });
        });
    if (microphone)
        steps->push_back([mixer, microphone, key](auto next) {
            mixer->attachAudio(microphone, [next, key](media::StreamingResult r) { next(errorOf(r, key)); });
        });
    // Starting the mixer reports no result, so this step answers without an error and cannot end
    // the run.
    steps->push_back([mixer](auto next) { mixer->startRunning([next] { next(std::nullopt); }); });
    // Connecting comes before publishing because the stream is sent over this connection; if
    // connecting fails, runSteps stops and publish is not tried.
    steps->push_back([connection, server = target.server, key](auto next) {
        connection->connect(server, [next, key](media::StreamingResult r) { next(errorOf(r, key)); });
    });
    steps->push_back([stream, key](auto next) {
        stream->publish(key, [next, key](media::StreamingResult r) { next(errorOf(r, key)); });
    });

    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // A broadcast that is lost while live (the server went away, sending failed) ends here and on
    // the back end, as a failed start does.
    std::weak_ptr<media::RTMPStream> weakStream = stream;
    // The stream is captured weakly, as this handler is handed to the stream itself and a strong
    // capture would keep it alive through its own handler.
    auto lost = whileAlive(*this, [this, weakStream, key](const media::StreamingError& error) {
        // Stream and connection may both report the same loss; the first report moves the state
        // away from live and the second ends here. The test for a null `rtmpStream` is needed too,
        // because after teardown it would equal an expired weak pointer.
        if (state != BroadcastState::live || !rtmpStream || rtmpStream != weakStream.lock()) return;
        core::log("live: the broadcast was lost: " + withoutKey(error.logText(), key));
        abandonBroadcast("推流失败: " + withoutKey(error.description, key));
    });
    stream->setPublishingStoppedHandler(lost);
    connection->setConnectionLostHandler(lost);
    // A broadcast that keeps dropping pictures or sound (the network or the device cannot keep up)
    // goes on, and the broadcaster is told.
    stream->setFallingBehindHandler(whileAlive(*this, [this, weakStream](bool behind) {
        // A report that the stream has caught up again brings no message.
        if (!behind || state != BroadcastState::live || !rtmpStream || rtmpStream != weakStream.lock()) return;
        Toast::showWarning(fallingBehindMessage, *view());
    }));

    // The captured connection, stream and mixer stay alive until the run has ended, even if the
    // members have been reset in the meantime.
    runSteps(steps, 0, [weakSelf, this, connection, stream, mixer](std::optional<std::string> error) {
        auto self = weakSelf.lock();
        // The run has been overtaken if the state has changed or another stream is current. With
        // the screen still there, whoever changed the state has already begun the teardown. With
        // the screen gone nobody else can, so the mixer and the connection are closed here.
        if (!self || state != BroadcastState::preparing || rtmpStream != stream) {
            if (!self) {
                mixer->stopRunning();
                connection->close([](media::StreamingResult) {});
            }
            return;
        }
        if (error) {
            abandonBroadcast("推流失败: " + *error);
            return;
        }
        // Set first, as it enables the stop button that showStreamingUI then reveals.
        setState(BroadcastState::live);
        showStreamingUI();
        Toast::showSuccess("正在直播", *view());
    });
}

void LiveStartViewController::showStreamingUI() {
    ui::View& root = *view();
    previewView->setFrame(root.bounds());
    previewView->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    root.addSubview(previewView);
    // The preview is added last and would cover the page, so it is moved behind the other views.
    root.sendSubviewToBack(previewView.get());

    stopButton->setHidden(false);
    root.addSubview(stopButton);
    // Remade rather than made, because a screen that returns to the form after a failure can come
    // through here again and would otherwise pile up constraints.
    stopButton->snp().remakeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(root.safeAreaLayoutGuide().snp().top).offset(12);
        make.trailing.equalToSuperview().offset(-16);
        make.size.equalTo(core::Size{110, 44});
    });
    root.bringSubviewToFront(stopButton.get());
    showForm(false);
}

// While live, the broadcast's room is made: the form that set it up, its start and the cancel
// beside the stop button go, and the camera picture with 结束直播 is the page. They come back when a
// broadcast that failed leaves the form to try again.
void LiveStartViewController::showForm(bool shown) {
    for (const std::shared_ptr<ui::View>& part : std::vector<std::shared_ptr<ui::View>>{
             titleTextField, coverLabel, coverButton, categoryLabel, categoryScrollView, startButton, tipLabel})
        part->setHidden(!shown);
    // A hidden field could keep the focus and leave the keyboard standing over the picture.
    if (!shown) titleTextField->resignFirstResponder();
    navigationItem().setRightBarButtonItem(shown ? cancelItem : nullptr);
}

// The orderly end. Teardown is asynchronous, and the stop request, the message and the dismissal
// follow once it has finished. The stopping state turns away a second tap meanwhile.
void LiveStartViewController::stopLiveTapped() {
    if (state == BroadcastState::stopping) return;
    setState(BroadcastState::stopping);
    tearDownStreaming(whileAlive(*this, [this] {
        sendStopRequest();
        Toast::showInfo("直播已结束", *view());
        dismiss(true);
    }));
}

// The end for a broadcast that failed, whether while starting or while live. It runs like
// stopLiveTapped but returns to the form instead of closing, and start stays disabled until
// teardown has finished, so a new attempt cannot overlap the old one.
void LiveStartViewController::abandonBroadcast(const std::string& message) {
    Toast::showError(message, *view());
    setState(BroadcastState::stopping);
    tearDownStreaming(whileAlive(*this, [this] {
        sendStopRequest();
        setState(BroadcastState::form);
    }));
}

void LiveStartViewController::sendStopRequest() {
    // The id is cleared right after the request, so the further calls that leaving or destruction
    // may bring send nothing. Retries are not affected, as stopRoom works with its own copy.
    if (liveRoomId > 0) stopRoom(liveRoomId, stopRetries, stopRetryDelay);
    liveRoomId = 0;
}

// Takes the broadcast apart and then calls `done`. The page returns to the form at once, while the
// streaming objects are shut down step by step in the background.
void LiveStartViewController::tearDownStreaming(std::function<void()> done) {
    auto stream = rtmpStream;
    auto connection = rtmpConnection;
    auto mixer = mediaMixer;
    auto preview = previewView;
    // The members are emptied before the first step runs. Late callbacks of this broadcast then no
    // longer match, and a second call finds nothing left to close; the local copies keep the
    // objects alive for the steps.
    rtmpStream.reset();
    rtmpConnection.reset();
    mediaMixer.reset();
    previewView->removeFromSuperview();
    stopButton->setHidden(true);
    showForm(true);

    // Every step runs whatever the one before answered.
    auto steps = std::make_shared<std::vector<Step>>();
    // Turns a step's result into "no error" whatever it was, since runSteps would stop at the
    // first error and leave the rest open.
    auto ignoring = [](auto next) { return [next](media::StreamingResult) { next(std::nullopt); }; };
    if (stream) {
        // Publishing without a key ends the publication; it comes before closing the stream and,
        // after that, the connection.
        steps->push_back([stream, ignoring](auto next) { stream->publish(std::nullopt, ignoring(next)); });
        steps->push_back([stream, ignoring](auto next) { stream->close(ignoring(next)); });
    }
    if (connection) steps->push_back([connection, ignoring](auto next) { connection->close(ignoring(next)); });
    if (mixer) {
        steps->push_back([mixer](auto next) { mixer->stopRunning([next] { next(std::nullopt); }); });
        // The preview outlives this broadcast, so it is detached from the old mixer before a new
        // one takes it up.
        steps->push_back([mixer, preview](auto next) { mixer->removeOutput(preview, [next] { next(std::nullopt); }); });
        if (stream)
            steps->push_back(
                [mixer, stream](auto next) { mixer->removeOutput(stream, [next] { next(std::nullopt); }); });
    }
    // If there was nothing to shut down, the list is empty and `done` is called before this
    // function returns.
    runSteps(steps, 0, [done = std::move(done)](std::optional<std::string>) { done(); });
}
