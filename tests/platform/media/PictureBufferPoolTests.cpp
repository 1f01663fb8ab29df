#include <gtest/gtest.h>

#include <memory>

#include "platform/media/playback/PictureBufferPool.h"

using media::detail::PictureBufferPool;

namespace {

TEST(PictureBufferPoolTest, ABufferIsUsedAgainOnlyOnceNoPictureHoldsIt) {
    auto pool = PictureBufferPool::make(2);
    constexpr std::size_t size = 1920 * 1080 * 4;
    auto first = pool->take(size);
    auto second = pool->take(size);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    std::uint8_t* const firstBytes = first.get();
    auto sharer = first; // another picture showing the same pixels
    first.reset();
    auto third = pool->take(size);
    EXPECT_NE(third.get(), firstBytes) << "handed out while a picture still held it";
    EXPECT_EQ(pool->keptCount(), 0u);
    // Let go by all: the next picture of that size writes into it.
    sharer.reset();
    EXPECT_EQ(pool->keptCount(), 1u);
    auto again = pool->take(size);
    EXPECT_EQ(again.get(), firstBytes);
    EXPECT_EQ(pool->keptCount(), 0u);
}

TEST(PictureBufferPoolTest, KeepsNoMoreThanItsCountNorBuffersOfAnotherSize) {
    auto pool = PictureBufferPool::make(2);
    { auto a = pool->take(64), b = pool->take(64), c = pool->take(64); }
    EXPECT_EQ(pool->keptCount(), 2u);
    // Pictures of another size replace the buffers kept; a buffer of the old size coming back
    // afterwards is freed.
    auto old = pool->take(64);
    auto other = pool->take(128);
    EXPECT_EQ(pool->keptCount(), 0u);
    old.reset();
    EXPECT_EQ(pool->keptCount(), 0u);
    other.reset();
    EXPECT_EQ(pool->keptCount(), 1u);
    // A buffer that outlives its pool is freed when let go (the sanitizer sees a leak otherwise).
    auto outliving = pool->take(128);
    pool.reset();
    outliving.reset();
}

} // namespace
