#pragma once

// Internal to platform/media: the buffers of the pictures a player converts for display, kept for
// the next pictures of the same size. A picture of 1080p takes 8 MiB; allocated afresh thirty times
// a second, each is a new mapping of memory whose pages the kernel clears one fault at a time and
// unmaps again on every thread of the process, which under load made a conversion ten times slower
// than the conversion itself.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace media::detail {

class PictureBufferPool : public std::enable_shared_from_this<PictureBufferPool> {
public:
    // Keeps at most `kept` buffers that no picture holds.
    static std::shared_ptr<PictureBufferPool> make(std::size_t kept);

    // A buffer of `bytes` bytes, its contents left as they are; it comes back to the pool when the
    // last picture holding it lets go (or is freed, once the pool is gone or full).
    std::shared_ptr<std::uint8_t[]> take(std::size_t bytes);
    // Buffers kept for reuse now.
    std::size_t keptCount() const;

private:
    explicit PictureBufferPool(std::size_t kept) : kept_(kept) {}
    void giveBack(std::uint8_t* buffer, std::size_t bytes);

    const std::size_t kept_;
    mutable std::mutex mutex_;
    std::size_t bytes_ = 0; // the size of the buffers kept: pictures of another size replace them
    std::vector<std::unique_ptr<std::uint8_t[]>> free_;
};

} // namespace media::detail
