/*
 * Hands out uninitialised buffers through shared pointers whose deleter brings each one back to a
 * free list holding a single size.
 */
#include "platform/media/playback/PictureBufferPool.h"

namespace media::detail {

std::shared_ptr<PictureBufferPool> PictureBufferPool::make(std::size_t kept) {
    return std::shared_ptr<PictureBufferPool>(new PictureBufferPool(kept));
}

std::shared_ptr<std::uint8_t[]> PictureBufferPool::take(std::size_t bytes) {
    std::unique_ptr<std::uint8_t[]> buffer;
    {
        std::lock_guard lock(mutex_);
        if (bytes != bytes_) {
            free_.clear();
            bytes_ = bytes;
        }
        if (!free_.empty()) {
            buffer = std::move(free_.back());
            free_.pop_back();
        }
    }
    // Allocated outside the lock, so other threads can take and return buffers meanwhile.
    if (!buffer) buffer = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
    // Held weakly, so an outstanding buffer does not keep the pool alive.
    std::weak_ptr<PictureBufferPool> pool = weak_from_this();
    return std::shared_ptr<std::uint8_t[]>(buffer.release(), [pool, bytes](std::uint8_t* released) {
        if (auto owner = pool.lock()) owner->giveBack(released, bytes);
        else delete[] released;
    });
}

void PictureBufferPool::giveBack(std::uint8_t* buffer, std::size_t bytes) {
    // Declared before the lock, so a buffer not kept is freed after the mutex is released.
    std::unique_ptr<std::uint8_t[]> returned(buffer);
    std::lock_guard lock(mutex_);
    // After take(100) and then take(200), a returning 100-byte buffer is freed.
    if (bytes == bytes_ && free_.size() < kept_) free_.push_back(std::move(returned));
}

std::size_t PictureBufferPool::keptCount() const {
    std::lock_guard lock(mutex_);
    return free_.size();
}

} // namespace media::detail
