/*
 * Turns camera pictures into QR code reports. sessionDidCapture() runs on the camera's thread and
 * passes a picture to the serial decoder_ queue, decode() reads it there, and what it found goes
 * on to the delegate's queue. The decoding_ flag limits the work to one picture, and mutex_ guards
 * the gate, types and delegate settings that these threads share. The run number travels with the
 * picture through both hops, so results from a stopped or restarted session are dropped.
 */
#include "platform/media/capture/CaptureMetadataOutput.h"

// The decoder hands out text as UTF-8.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/OnDemandLibraries.h"
#include "platform/media/capture/QRCodeLibrary.h"

namespace media {

MetadataMachineReadableCodeObject::MetadataMachineReadableCodeObject(MetadataObjectType type, std::optional<std::string> stringValue,
                                                                     std::vector<core::Point> corners)
    : MetadataObject(type,
                     [&] {
                         // The base is built before the members, so corners is still whole here
                         // and is moved away afterwards. The box grows from an inverted start
                         // (minimum 1, maximum 0) that corners inside the picture replace: corners
                         // from (0.2, 0.3) to (0.6, 0.7) give x 0.2, y 0.3, width 0.4, height 0.4.
                         if (corners.empty()) return core::Rect{};
                         double x0 = 1, y0 = 1, x1 = 0, y1 = 0;
                         for (const auto& p : corners) {
                             x0 = std::min(x0, p.x);
                             y0 = std::min(y0, p.y);
                             x1 = std::max(x1, p.x);
                             y1 = std::max(y1, p.y);
                         }
                         return core::Rect{x0, y0, x1 - x0, y1 - y0};
                     }()),
      stringValue_(std::move(stringValue)), corners_(std::move(corners)) {}

std::shared_ptr<CaptureMetadataOutput> CaptureMetadataOutput::make() {
    return std::shared_ptr<CaptureMetadataOutput>(new CaptureMetadataOutput);
}

CaptureMetadataOutput::~CaptureMetadataOutput() = default;

std::vector<MetadataObjectType> CaptureMetadataOutput::availableMetadataObjectTypes() const {
    std::lock_guard lock(mutex_);
    if (!gate_ || !hasVideoInput_) return {};
    return {MetadataObjectType::QRCode};
}

std::vector<MetadataObjectType> CaptureMetadataOutput::metadataObjectTypes() const {
    std::lock_guard lock(mutex_);
    return types_;
}

void CaptureMetadataOutput::setMetadataObjectTypes(std::vector<MetadataObjectType> types) {
    // Asked before locking: availableMetadataObjectTypes() takes mutex_ itself, and one thread
    // cannot lock a std::mutex twice. An empty list passes the check and turns decoding off.
    const auto available = availableMetadataObjectTypes();
    for (auto type : types) {
        if (std::find(available.begin(), available.end(), type) == available.end()) {
            core::log("[Capture] metadata types refused: not available without a camera in the session");
            return;
        }
    }
    std::lock_guard lock(mutex_);
    types_ = std::move(types);
}

void CaptureMetadataOutput::setMetadataObjectsDelegate(std::weak_ptr<CaptureMetadataOutputObjectsDelegate> delegate,
                                                       core::DispatchQueue& queue) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
    delegateQueue_ = &queue;
}

void CaptureMetadataOutput::attachToSession(std::shared_ptr<CaptureDeliveryGate> gate, bool hasVideoInput) {
    std::lock_guard lock(mutex_);
    gate_ = std::move(gate);
    hasVideoInput_ = hasVideoInput;
    if (!gate_) types_.clear();
}

bool CaptureMetadataOutput::isAttached() const {
    std::lock_guard lock(mutex_);
    return gate_ != nullptr;
}

void CaptureMetadataOutput::sessionDidCapture(const VideoFramePtr& frame, std::uint64_t run) {
    {
        // The session calls this holding the gate's mutex, so gate_->isOpen() would deadlock here;
        // the run is checked later, on decoder_.
        std::lock_guard lock(mutex_);
        if (types_.empty() || delegate_.expired() || !delegateQueue_) return;
    }
    // One picture at a time; those arriving meanwhile are skipped.
    if (decoding_.exchange(true)) return;
    std::weak_ptr<CaptureMetadataOutput> weakSelf = weak_from_this();
    decoder_->async([weakSelf, frame, run] {
        auto self = weakSelf.lock();
        if (!self) return;
        auto found = decode(*frame);
        // Cleared before the delegate is told, so a slow delegate does not keep the next picture
        // from being read.
        self->decoding_ = false;
        if (found.empty()) return;
        std::shared_ptr<CaptureDeliveryGate> gate;
        core::DispatchQueue* queue;
        std::weak_ptr<CaptureMetadataOutputObjectsDelegate> delegate;
        {
            // Copied out and unlocked before isOpen(): the session takes the gate's mutex first
            // and mutex_ second, so taking them the other way round could deadlock.
            std::lock_guard lock(self->mutex_);
            gate = self->gate_;
            queue = self->delegateQueue_;
            delegate = self->delegate_;
        }
        if (!gate || !queue || !gate->isOpen(run)) return;
        queue->async([weakSelf, gate, delegate, run, found = std::move(found)] {
            // Told only while the session still runs the run the picture came from.
            std::lock_guard delivering(gate->delivery);
            // stopRunning() closes the gate and then waits for delivery, so with delivery held
            // this check decides: either the run is over, or stopping waits for the callback.
            if (!gate->isOpen(run)) return;
            auto self = weakSelf.lock();
            auto listener = delegate.lock();
            if (self && listener) listener->metadataOutput(*self, found);
        });
    });
}

std::vector<std::shared_ptr<MetadataObject>> CaptureMetadataOutput::decode(const VideoFrame& frame) {
    const int width = frame.width(), height = frame.height();
    if (width <= 0 || height <= 0 || !qrCodeLibrary().usableFor("reading QR codes")) return {};
    // Luminance, shrunk by whole steps (box average) until the long side fits.
    const int step = std::max(1, static_cast<int>(std::ceil(static_cast<double>(std::max(width, height)) / maximumDecodeSide)));
    // A 1920 × 1080 picture gives step 2 (1920 / 1280 rounded up) and becomes 960 × 540. Rows and
    // columns left over by the division are not read, and a very thin picture can vanish: 5000 × 2
    // has step 4 and height 0.
    const int w = width / step, h = height / step;
    if (w <= 0 || h <= 0) return {};
    std::vector<std::uint8_t> luminance(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned sum = 0;
            for (int dy = 0; dy < step; ++dy) {
                const std::uint8_t* p = frame.row(y * step + dy) + static_cast<std::size_t>(x * step) * 4;
                // The bytes are blue, green, red and one that is skipped. The weights add up to
                // 1024, so the shift by 10 brings the result back to 0 to 255, and 512 rounds it.
                for (int dx = 0; dx < step; ++dx, p += 4) sum += (306u * p[2] + 601u * p[1] + 117u * p[0] + 512u) >> 10;
            }
            luminance[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(sum / static_cast<unsigned>(step * step));
        }
    }
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    auto results = ZXing::ReadBarcodes(ZXing::ImageView(luminance.data(), w, h, ZXing::ImageFormat::Lum), hints);
    if (results.empty()) {
        // A code printed light on dark (as dark screens show them) reads once the picture is
        // inverted; this ZXing has no option for it.
        for (std::uint8_t& value : luminance) value = static_cast<std::uint8_t>(255 - value);
        results = ZXing::ReadBarcodes(ZXing::ImageView(luminance.data(), w, h, ZXing::ImageFormat::Lum), hints);
    }
    std::vector<std::shared_ptr<MetadataObject>> found;
    for (const auto& result : results) {
        if (!result.isValid() || result.format() != ZXing::BarcodeFormat::QRCode) continue;
        const auto& position = result.position();
        std::vector<core::Point> corners;
        // Positions are pixels of the shrunk picture; dividing by its own w and h makes them
        // fractions, so step drops out: x 480 of 960 becomes 0.5.
        for (const auto& corner : {position.topLeft(), position.topRight(), position.bottomRight(), position.bottomLeft()})
            corners.push_back({static_cast<double>(corner.x) / w, static_cast<double>(corner.y) / h});
        found.push_back(std::make_shared<MetadataMachineReadableCodeObject>(MetadataObjectType::QRCode, result.text(), std::move(corners)));
    }
    return found;
}

} // namespace media
