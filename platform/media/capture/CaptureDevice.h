#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/media/AudioBuffer.h"
#include "platform/media/VideoFrame.h"

namespace media {

enum class MediaType { Video, Audio };

enum class AuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };

// A camera or a microphone, and the user's permission to use them.
//
// Permission per media type: stored once the user has answered (user-defaults keys
// "CaptureAccess.video" and "CaptureAccess.audio": "authorized", "denied" or "restricted"). A
// request asks only while no answer is stored: through the prompt the window program installs,
// or, without one, by the setting accessAllowedKey (absent means allowed); the answer is then
// stored. A test may pin the status of a media type instead.
//
// Devices: the default camera is, in this order, a frame source a test installed, the image-file
// camera when the setting imageFileCameraKey names a picture or a folder, the machine's first
// camera, the test-pattern camera when synthetic devices are switched on, else none. The default
// microphone is the tone microphone when synthetic devices are switched on, else the machine's
// microphone, else none. Synthetic devices are switched on by the user-defaults flag
// syntheticDevicesKey, or by ORV_SYNTHETIC_CAPTURE=1 in the environment (scripts and CI).
//
// A device delivers to one consumer at a time (one running session per device). Pictures and sound
// come on a thread of the device's; none come once stop() has returned.
class CaptureDevice : public std::enable_shared_from_this<CaptureDevice> {
public:
    enum class Position { Unspecified, Back, Front };
    enum class DeviceType { BuiltInWideAngleCamera, BuiltInMicrophone, External };

    static constexpr const char* accessAllowedKey = "CaptureAccessAllowed";
    static constexpr const char* syntheticDevicesKey = "SyntheticCaptureDevices";
    static constexpr const char* imageFileCameraKey = "ImageFileCamera";

    // The size and rate pictures are captured at.
    struct Format {
        int width = 1280;
        int height = 720;
        double frameRate = 30;
    };

    using VideoHandler = std::function<void(const VideoFramePtr& frame)>;
    using AudioHandler = std::function<void(const AudioBuffer& buffer)>;
    // Asks the user; the answer comes on the main queue.
    using AccessPrompt = std::function<void(MediaType type, std::function<void(bool granted)> answer)>;

    virtual ~CaptureDevice();
    CaptureDevice(const CaptureDevice&) = delete;
    CaptureDevice& operator=(const CaptureDevice&) = delete;

    // ---- Permission -------------------------------------------------------------------------------
    static AuthorizationStatus authorizationStatus(MediaType type);
    // `completion` hears whether access is granted, on the main queue.
    static void requestAccess(MediaType type, std::function<void(bool granted)> completion);
    static void setAccessPrompt(AccessPrompt prompt);
    // A test's pinned answer (none: back to the stored one).
    static void setAuthorizationOverride(MediaType type, std::optional<AuthorizationStatus> status);
    // Asks with an alert over the key window's frontmost screen.
    static AccessPrompt alertPrompt();

    // ---- Devices ------------------------------------------------------------------------------------
    static std::shared_ptr<CaptureDevice> defaultDevice(MediaType type);
    // The default device when it is of that type and, unless Unspecified, at that position.
    static std::shared_ptr<CaptureDevice> defaultDevice(DeviceType deviceType, MediaType type, Position position);
    static bool syntheticDevicesEnabled();
    // A video source that comes before every other camera while installed (tests); null removes it.
    static void installTestVideoSource(std::shared_ptr<CaptureDevice> device);

    MediaType mediaType() const { return mediaType_; }
    DeviceType deviceType() const { return deviceType_; }
    Position position() const { return position_; }
    const std::string& uniqueID() const { return uniqueID_; }
    const std::string& localizedName() const { return localizedName_; }
    bool isSynthetic() const { return synthetic_; }

    Format activeFormat() const;
    // Cameras: the size and rate to capture at, applied at the next start.
    virtual void setActiveFormat(Format format);
    // Whether the device can capture at that size and rate.
    virtual bool supportsFormat(const Format& format) const { return format.width > 0 && format.height > 0; }

    // Starts delivering; fails when the device is taken, is of the other media type, or cannot be
    // opened. Callers check permission first.
    std::expected<void, std::string> startVideo(VideoHandler handler);
    std::expected<void, std::string> startAudio(AudioHandler handler);
    // Stops delivering; returns promptly, and nothing is delivered after it returns.
    void stop();
    bool isRunning() const;
    // Delivers at once what was captured up to now and not yet delivered (clock-driven devices).
    virtual void flush() {}

protected:
    struct Description {
        MediaType mediaType;
        DeviceType deviceType;
        Position position;
        std::string uniqueID;
        std::string localizedName;
        bool synthetic;
    };
    explicit CaptureDevice(Description description);

    // Begins producing; deliver() may be called from then on, from any thread.
    virtual std::expected<void, std::string> open() = 0;
    // Stops producing.
    virtual void close() = 0;
    void deliver(const VideoFramePtr& frame);
    void deliver(const AudioBuffer& buffer);

private:
    std::expected<void, std::string> start(VideoHandler video, AudioHandler audio);

    MediaType mediaType_;
    DeviceType deviceType_;
    Position position_;
    std::string uniqueID_;
    std::string localizedName_;
    bool synthetic_;

    mutable std::recursive_mutex mutex_;
    Format format_;
    bool running_ = false;
    VideoHandler videoHandler_;
    AudioHandler audioHandler_;
};

} // namespace media
