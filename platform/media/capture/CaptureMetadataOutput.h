#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/DispatchQueue.h"
#include "platform/core/Geometry.h"
#include "platform/media/capture/CaptureSession.h"

namespace media {

enum class MetadataObjectType { QRCode };

// Something found in a picture. Coordinates are in the picture, from (0, 0) at its top left to
// (1, 1) at its bottom right.
class MetadataObject {
public:
    virtual ~MetadataObject() = default;
    MetadataObjectType type() const { return type_; }
    core::Rect bounds() const { return bounds_; }

protected:
    MetadataObject(MetadataObjectType type, core::Rect bounds) : type_(type), bounds_(bounds) {}

private:
    MetadataObjectType type_;
    core::Rect bounds_;
};

// A code read from a picture: its text and its four corners (top left, top right, bottom right,
// bottom left of the code as printed).
class MetadataMachineReadableCodeObject final : public MetadataObject {
public:
    MetadataMachineReadableCodeObject(MetadataObjectType type, std::optional<std::string> stringValue, std::vector<core::Point> corners);
    const std::optional<std::string>& stringValue() const { return stringValue_; }
    const std::vector<core::Point>& corners() const { return corners_; }

private:
    std::optional<std::string> stringValue_;
    std::vector<core::Point> corners_;
};

class CaptureMetadataOutput;

class CaptureMetadataOutputObjectsDelegate {
public:
    virtual ~CaptureMetadataOutputObjectsDelegate() = default;
    // The codes found in one picture, in the order the decoder found them; only pictures with at
    // least one code are reported.
    virtual void metadataOutput(CaptureMetadataOutput& output, const std::vector<std::shared_ptr<MetadataObject>>& objects) = 0;
};

// Finds codes in a session's pictures. Pictures are turned into 8-bit luminance no larger than
// about 1280 pixels on the long side and read by a QR decoder that tries hard and tries turned
// pictures; one picture is read at a time, and pictures that arrive meanwhile are skipped. The
// decoded text is never logged: a sign-in code is a credential.
class CaptureMetadataOutput final : public CaptureOutput, public std::enable_shared_from_this<CaptureMetadataOutput> {
public:
    static constexpr int maximumDecodeSide = 1280;

    static std::shared_ptr<CaptureMetadataOutput> make();
    ~CaptureMetadataOutput() override;

    // QR codes, once the output is in a session with a camera.
    std::vector<MetadataObjectType> availableMetadataObjectTypes() const;
    std::vector<MetadataObjectType> metadataObjectTypes() const;
    // Types that are not available are refused with a log line (the types stay as they were).
    void setMetadataObjectTypes(std::vector<MetadataObjectType> types);
    // The delegate is held weakly and told on `queue`.
    void setMetadataObjectsDelegate(std::weak_ptr<CaptureMetadataOutputObjectsDelegate> delegate, core::DispatchQueue& queue);

    // Reads the codes in one picture at once, on the calling thread (what the output does with
    // each picture it takes).
    static std::vector<std::shared_ptr<MetadataObject>> decode(const VideoFrame& frame);

protected:
    void sessionDidCapture(const VideoFramePtr& frame, std::uint64_t run) override;
    void attachToSession(std::shared_ptr<CaptureDeliveryGate> gate, bool hasVideoInput) override;
    bool isAttached() const override;

private:
    CaptureMetadataOutput() = default;

    mutable std::mutex mutex_;
    std::shared_ptr<CaptureDeliveryGate> gate_;
    bool hasVideoInput_ = false;
    std::vector<MetadataObjectType> types_;
    std::weak_ptr<CaptureMetadataOutputObjectsDelegate> delegate_;
    core::DispatchQueue* delegateQueue_ = nullptr;
    std::shared_ptr<core::DispatchQueue> decoder_ = core::DispatchQueue::makeSerial("media.capture.metadata");
    std::atomic<bool> decoding_{false};
};

} // namespace media
