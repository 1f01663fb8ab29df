// The process-wide budget of decoded pixels (declared in ImageDecoder.h).
#include "platform/ui/images/ImageContent.h"
#include "platform/ui/images/ImageDecoder.h"

#include <cstdint>
#include <mutex>

namespace ui::ImageDecoder {

namespace {

std::mutex budgetMutex;
std::size_t budgetBytes = defaultPixelBudgetBytes;
std::size_t heldBytes = 0;

// Tells a charged surface from others; its user data is the number of bytes charged.
cairo_user_data_key_t chargedKey;

void releaseCharge(void* charged) {
    std::lock_guard lock(budgetMutex);
    heldBytes -= reinterpret_cast<std::uintptr_t>(charged);
}

std::size_t surfaceBytes(cairo_surface_t* surface) {
    return static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
           static_cast<std::size_t>(cairo_image_surface_get_height(surface));
}

bool reserveBytes(std::size_t bytes) {
    std::lock_guard lock(budgetMutex);
    if (heldBytes + bytes > budgetBytes) return false;
    heldBytes += bytes;
    return true;
}

// The same, making the scaled copies go first when they are in the way.
bool reserveMakingRoom(std::size_t bytes) {
    if (reserveBytes(bytes)) return true;
    // Outside the budget's lock: dropping the copies releases their charges.
    dropScaledCopies();
    return reserveBytes(bytes);
}

} // namespace

void setPixelBudget(std::size_t bytes) {
    std::lock_guard lock(budgetMutex);
    budgetBytes = bytes;
}

std::size_t pixelBudget() {
    std::lock_guard lock(budgetMutex);
    return budgetBytes;
}

std::size_t pixelBytesHeld() {
    std::lock_guard lock(budgetMutex);
    return heldBytes;
}

bool charge(cairo_surface_t* surface, bool mayDropScaledCopies) {
    const std::size_t bytes = surfaceBytes(surface);
    if (!(mayDropScaledCopies ? reserveMakingRoom(bytes) : reserveBytes(bytes))) return false;
    if (cairo_surface_set_user_data(surface, &chargedKey, reinterpret_cast<void*>(static_cast<std::uintptr_t>(bytes)), releaseCharge) !=
        CAIRO_STATUS_SUCCESS) {
        releaseCharge(reinterpret_cast<void*>(static_cast<std::uintptr_t>(bytes)));
        return false;
    }
    return true;
}

bool reserveWorkingBytes(std::size_t bytes) { return reserveMakingRoom(bytes); }

void releaseWorkingBytes(std::size_t bytes) {
    std::lock_guard lock(budgetMutex);
    heldBytes -= bytes;
}

} // namespace ui::ImageDecoder
