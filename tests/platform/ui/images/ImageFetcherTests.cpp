/*
 * Runs ImageFetcher against mock servers and checks what reaches its callback. Each fetch writes
 * into a shared Delivery, the test turns the main run loop until the callback has run, and after
 * drain() the count must still be one. Failures of every kind listed arrive as a null image
 * through the same callback, while a cancelled fetch must not call back at all.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/core/URLSession.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageFetcher.h"
#include "support/ManualClockTest.h"
#include "support/MockBackend.h"
#include "support/QuietWait.h"

using testsupport::MockBackend;
using testsupport::MockReply;
using ui::Image;
using ui::ImageFetcher;

namespace {

// Marks the top-left pixel so a test can tell the picture was really decoded. The string is built
// from iterators, so zero bytes inside the PNG do not end it.
std::string pngOf(int width, int height) {
    ui::PixelBuffer pixels(width, height);
    pixels.setPixel(0, 0, {10, 20, 30, 255});
    const auto png = Image::fromPixels(pixels)->pngData();
    return {png.begin(), png.end()};
}

struct Delivery {
    int calls = 0;
    bool onMain = false;
    std::shared_ptr<Image> image;
};

class ImageFetcherTest : public testsupport::ManualClockTest {
protected:
    // The callback owns a share of the Delivery, so a late call still writes to live memory. The
    // handle that fetch() returns is dropped here, and the picture is expected all the same.
    std::shared_ptr<Delivery> fetch(const std::string& url) {
        auto delivery = std::make_shared<Delivery>();
        fetcher.fetch(url, [delivery](std::shared_ptr<Image> image) {
            ++delivery->calls;
            delivery->onMain = core::RunLoop::isMainThread();
            delivery->image = std::move(image);
        });
        return delivery;
    }
    // Callbacks are expected on the main thread, which is the one running the test, so the wait
    // has to turn that loop and not just block.
    bool waitFor(const Delivery& delivery) {
        return core::RunLoop::main().runUntil([&] { return delivery.calls > 0; }, 10.0);
    }

    MockBackend backend;
    MockBackend elsewhere; // another origin
    // Declared after the backends, so it is destroyed before them.
    ImageFetcher fetcher{core::URLSession::shared()};
};

TEST_F(ImageFetcherTest, DeliversDecodedPicturesOnTheMainQueueAndNullOtherwise) {
    backend.onRoot("GET", "/pictures/avatar.png", MockReply::text(pngOf(7, 5), 200, "image/png"));
    // The body is a valid picture, so only the status can make this one null.
    backend.onRoot("GET", "/pictures/missing.png", MockReply::text(pngOf(7, 5), 404, "image/png"));
    backend.onRoot("GET", "/pictures/page.html", MockReply::text("<html></html>", 200, "text/html"));
    backend.onRoot("GET", "/pictures/cut.png", MockReply::truncated(pngOf(64, 64), 200));
    backend.onRoot("GET", "/pictures/moved.png",
                   MockReply::empty(302).withHeader("Location", elsewhere.origin() + "/cdn/avatar.png"));
    elsewhere.onRoot("GET", "/cdn/avatar.png", MockReply::text(pngOf(3, 9), 200, "image/png"));
    struct Case {
        std::string url;
        int width, height; // 0: no picture
    } cases[] = {
        {backend.origin() + "/pictures/avatar.png", 7, 5},
        {backend.origin() + "/pictures/moved.png", 3, 9}, // pictures follow redirects to other hosts
        {backend.origin() + "/pictures/missing.png", 0, 0},
        {backend.origin() + "/pictures/page.html", 0, 0},
        {backend.origin() + "/pictures/cut.png", 0, 0},
        {"file:///etc/passwd", 0, 0},
        {"ftp://" + backend.origin().substr(7) + "/pictures/avatar.png", 0, 0},
        {"not a url", 0, 0},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto delivery = fetch(c.url);
        // Holds for refused addresses too: their null answer comes through the run loop, not from
        // inside the call.
        EXPECT_EQ(delivery->calls, 0) << "never before fetch() returns";
        ASSERT_TRUE(waitFor(*delivery));
        drain();
        EXPECT_EQ(delivery->calls, 1);
        EXPECT_TRUE(delivery->onMain);
        if (c.width == 0) {
            EXPECT_EQ(delivery->image, nullptr);
            continue;
        }
        ASSERT_TRUE(delivery->image);
        EXPECT_EQ(delivery->image->size(), (core::Size{double(c.width), double(c.height)}));
        EXPECT_EQ(delivery->image->pixels().pixel(0, 0), (ui::PixelBuffer::Rgba{10, 20, 30, 255}));
    }
    for (const auto& request : backend.requests())
        EXPECT_EQ(request.header("Authorization"), std::nullopt) << "pictures are fetched without credentials";
    // The five are avatar, moved, missing, page and cut; the redirect's second request goes to the
    // other backend.
    EXPECT_EQ(backend.requests().size(), 5u) << "refused schemes never reach the network";
}

TEST_F(ImageFetcherTest, ManyPicturesAllArriveOnceAndCancelledOnesNever) {
    backend.onRoot("GET", "/pictures/{name}", MockReply::text(pngOf(4, 4), 200, "image/png"));
    // Holds the reply back until open(), so the answer cannot overtake the cancel.
    auto cover = std::make_shared<testsupport::MockGate>();
    backend.onRoot("GET", "/slow/cover.png", MockReply::text(pngOf(4, 4), 200, "image/png").heldUntil(cover));
    auto slow = std::make_shared<Delivery>();
    auto cancelled = fetcher.fetch(backend.origin() + "/slow/cover.png", [slow](auto) { ++slow->calls; });
    cancelled->cancel();
    std::vector<std::shared_ptr<Delivery>> deliveries;
    for (int i = 0; i < 12; ++i) deliveries.push_back(fetch(backend.origin() + "/pictures/" + std::to_string(i)));
    ASSERT_TRUE(core::RunLoop::main().runUntil(
        [&] { return std::all_of(deliveries.begin(), deliveries.end(), [](auto& d) { return d->calls > 0; }); }, 10.0));
    drain();
    for (const auto& d : deliveries) {
        EXPECT_EQ(d->calls, 1);
        EXPECT_TRUE(d->image);
    }
    // The cancelled picture's answer, if its request got out at all, comes only now.
    cover->open();
    // A count of zero proves something only once the released answer has had its time to arrive.
    ASSERT_TRUE(testsupport::waitUntilQuiet(&backend));
    EXPECT_EQ(slow->calls, 0);
}

} // namespace
