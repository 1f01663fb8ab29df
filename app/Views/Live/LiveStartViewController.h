#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Models/LiveModels.h"
#include "platform/ui/controllers/ImagePickerController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextField.h"

namespace media {
class MediaMixer;
class PreviewView;
class RTMPConnection;
class RTMPStream;
} // namespace media

namespace ui {
class BarButtonItem;
class Button;
class Label;
class ScrollView;
class StackView;
} // namespace ui

namespace LiveStart {

// Where a started room's RTMP address says to publish: the server with its application, and the
// stream key (the rest of the path). The key is a secret of the room: it is published under and
// never written anywhere.
struct RtmpTarget {
    std::string server;
    std::string streamKey;

    bool operator==(const RtmpTarget&) const = default;
};

} // namespace LiveStart

// Going live: a title, a cover picked from the photo library (kept on the device), one of six
// categories, and a start button that creates and starts a room, asks for the camera and the
// microphone and publishes them to the room's RTMP address; the stop button ends it all and closes
// the screen. One broadcast at a time: start does nothing while one is being set up or runs. Any
// failure after the room was started, a stream lost while live included, ends the broadcast on the
// back end too, and so does every way of leaving the screen once a start was asked for: the cancel
// item, a dismissal from outside, or the screen being released (the app closing): each ends with
// exactly one stop request, retried a few times on the clock while it fails in transit or on the
// server. While live the page is the camera picture and the stop button: the form, its start and
// the cancel item are gone until a failed broadcast leaves the form to try again. A broadcast that
// keeps dropping pictures or sound goes on with a warning. Presented full screen as the root of its
// own navigation stack.
class LiveStartViewController : public ui::ViewController,
                                public ui::TextFieldDelegate,
                                public ui::ImagePickerControllerDelegate {
public:
    struct Category {
        std::string name;
        std::string icon;
    };
    enum class BroadcastState { form, creating, starting, preparing, live, stopping };

    LiveStartViewController();
    ~LiveStartViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldReturn(ui::TextField& field) override;
    void didFinishPickingMediaWithInfo(ui::ImagePickerController& picker, const ui::ImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;

    // How many times a failed stop request is sent again, and the wait before the first retry
    // (doubled for each further one).
    static constexpr int stopRetries = 3;
    // Shown while live when the broadcast keeps dropping pictures or sound.
    static constexpr const char* fallingBehindMessage = "直播卡顿：部分画面未能发出，请检查网络";
    static constexpr double stopRetryDelay = 2.0;

    // Splits "rtmp://host[:port]/app/key..." into the server ("rtmp://host[:port]/app") and the
    // stream key ("key..."); user, query and fragment go into neither. None without an application.
    static std::optional<LiveStart::RtmpTarget> parseRtmp(const std::string& address);

    BroadcastState broadcastState() const { return state; }
    const std::vector<Category>& categoryList() const { return categories; }

private:
    void setupUI();
    void setupCategories();
    void setupKeyboardDismissal();
    void dismissTapped();
    void selectCover();
    void categoryTapped(int index);
    void updateCategoryChips();

    void startLiveTapped();
    void startStreaming(const LiveRoomItem& room);
    void beginRTMPStream(const LiveRoomItem& room, const LiveStart::RtmpTarget& target, bool withAudio);
    void showStreamingUI();
    void showForm(bool shown);
    void stopLiveTapped();
    // Ends publishing and capture, each step after the one before, whatever each answers, and
    // drops the streaming objects; then `done`.
    void tearDownStreaming(std::function<void()> done);
    // A failure after the room was started: the broadcast ends here and on the back end.
    void abandonBroadcast(const std::string& message);
    void sendStopRequest();
    // The screen is going away: a broadcast under way ends, a start still out is stopped on arrival.
    void leave();
    void setState(BroadcastState newState);

    std::shared_ptr<ui::BarButtonItem> cancelItem;
    std::shared_ptr<ui::TextField> titleTextField;
    std::shared_ptr<ui::Label> coverLabel;
    std::shared_ptr<ui::Button> coverButton;
    std::shared_ptr<ui::Label> categoryLabel;
    const std::vector<Category> categories;
    int selectedCategoryIndex = 0;
    std::shared_ptr<ui::ScrollView> categoryScrollView;
    std::shared_ptr<ui::StackView> categoryStackView;
    std::shared_ptr<ui::Button> startButton;
    std::shared_ptr<ui::Button> stopButton;
    std::shared_ptr<ui::Label> tipLabel;
    std::shared_ptr<media::PreviewView> previewView;

    BroadcastState state = BroadcastState::form;
    int64_t liveRoomId = 0;
    // The user left while a create or start request was out.
    bool leaving = false;
    std::shared_ptr<media::RTMPConnection> rtmpConnection;
    std::shared_ptr<media::RTMPStream> rtmpStream;
    std::shared_ptr<media::MediaMixer> mediaMixer;
};
