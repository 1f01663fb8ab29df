#include "Views/Common/UploadCompression.h"

#include "platform/ui/images/Image.h"

namespace {
constexpr double firstQuality = 0.85;
constexpr double qualityStep = 0.15;
constexpr double qualityFloor = 0.1;
} // namespace

CompressedUpload compressForUpload(const ui::Image& image) {
    CompressedUpload result;
    // Counted in hundredths, so that five steps land exactly on 0.25 and stop above the floor.
    int quality = static_cast<int>(firstQuality * 100 + 0.5);
    const int step = static_cast<int>(qualityStep * 100 + 0.5);
    const int floor = static_cast<int>(qualityFloor * 100 + 0.5);
    do {
        result.data = image.jpegData(quality / 100.0);
        ++result.passes;
        quality -= step;
    } while (quality > floor && result.data.size() > uploadTargetBytes);
    return result;
}
