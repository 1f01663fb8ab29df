/*
 * Gives the wallpaper tests their shared ground: a window and back end prepared in SetUp, list
 * entries built as JSON, and helpers that show a screen, await a toast and count saved files.
 * Entries point at the picture paths registered in SetUp, so a test chooses by file name whether a
 * picture decodes.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/images/Image.h"
#include "platform/ui/system/PhotoAlbum.h"
#include "support/PostScreenTest.h"

namespace wallpapertest {

using nlohmann::json;
using testsupport::MockReply;

// A wallpaper screen in a phone-sized window 375 points wide, above a plain first screen, against
// the loopback back end, which also serves the pictures: "/pictures/good.png" decodes,
// "/pictures/page.png" is a web page.
class WallpaperScreenTest : public posttest::PostScreenTest {
protected:
    // The base class sets up first, so the harness made here is the one the tests use; the
    // pictures are registered once it exists.
    void SetUp() override {
        posttest::PostScreenTest::SetUp();
        harness = std::make_unique<testsupport::ScreenHarness>(core::Size{375, 812});
        backend().onRoot("GET", "/pictures/good.png", goodPicture());
        backend().onRoot("GET", "/pictures/page.png", MockReply::text("<html>not found</html>", 200, "text/html"));
    }

    // The answer to "/pictures/good.png": a blue picture.
    static MockReply goodPicture() {
        const std::vector<std::uint8_t> png = ui::Image::fromColor(ui::Color::blueColor(), {54, 96})->pngData();
        return MockReply::text(std::string(png.begin(), png.end()), 200, "image/png");
    }

    std::string pictureAddress(const std::string& name) const {
        return harness->backend().origin() + "/pictures/" + name;
    }
    // The count is JSON so that nullptr can leave "like_count" out altogether, which differs from
    // sending 0. The title ends in the id, so id 2 gives "峡谷黄昏2".
    json wallpaper(int64_t id, json likeCount = 12, int liked = 0, const std::string& picture = "good.png") const {
        json entry = {{"id", id},
                      {"title", "峡谷黄昏" + std::to_string(id)},
                      {"image_url", pictureAddress(picture)},
                      {"is_liked", liked}};
        if (!likeCount.is_null()) entry["like_count"] = std::move(likeCount);
        return entry;
    }
    void push(std::shared_ptr<ui::ViewController> screen) {
        show(std::make_shared<ui::ViewController>());
        navigation->pushViewController(std::move(screen), false);
        harness->advance(0.1);
    }
    // Files in the photo album.
    static std::size_t savedPictures() {
        const std::filesystem::path album = ui::PhotoAlbum::directory();
        std::size_t count = 0;
        // A missing folder counts as 0; iterating over it would throw.
        if (std::filesystem::exists(album))
            for (const auto& entry : std::filesystem::directory_iterator(album))
                count += entry.is_regular_file() ? 1 : 0;
        return count;
    }
    // False means the toast did not show in time. The layout runs either way, so a snapshot taken
    // next has current positions.
    bool waitForToast(const std::string& text) {
        const bool shown = harness->waitUntil([&] { return toastShows(text); });
        harness->layout();
        return shown;
    }
};

} // namespace wallpapertest
