/*
 * Checks the wallpaper detail page: its texts, and the download button that saves the picture and
 * reports the result in a toast. The tests build an item in memory, push the page for it and read
 * the button, the toasts and the count of saved pictures. A gate keeps the picture on its way, so
 * that the busy state can be seen before the save ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Models/WallpaperModels.h"
#include "Views/Wallpaper/WallpaperDetailViewController.h"
#include "WallpaperScreenTest.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"

namespace {

using namespace wallpapertest;
using testsupport::ScreenHarness;

class WallpaperDetailTest : public WallpaperScreenTest {
protected:
    void open(WallpaperItem item) {
        push(std::make_shared<WallpaperDetailViewController>(std::move(item)));
        harness->layout();
    }
    WallpaperItem item(const std::string& title, int64_t likes, const std::string& picture) const {
        WallpaperItem wallpaper;
        wallpaper.id = 9;
        wallpaper.title = title;
        wallpaper.imageUrl = pictureAddress(picture);
        wallpaper.likeCount = likes;
        return wallpaper;
    }
    // Null when the text is not shown or does not belong to a button, so TitleAndLikes can use it
    // as a check that the button exists.
    ui::Button* downloadButton() const { return dynamic_cast<ui::Button*>(harness->findByText("下载壁纸")); }
};

TEST_F(WallpaperDetailTest, TitleAndLikes) {
    struct Case {
        const char* title;
        int64_t likes;
        const char* shownTitle;
        const char* shownLikes;
    };
    // The second case covers missing data: an empty title is replaced by the general "精美壁纸", while
    // zero likes are still written out.
    const Case cases[] = {
        {"星空之下", 12, "星空之下", "❤️ 12 人喜欢"},
        {"", 0, "精美壁纸", "❤️ 0 人喜欢"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        open(item(c.title, c.likes, "good.png"));
        EXPECT_EQ(navigation->topViewController()->title(), "壁纸详情");
        EXPECT_TRUE(harness->findByText(c.shownTitle));
        EXPECT_TRUE(harness->findByText(c.shownLikes));
        EXPECT_TRUE(downloadButton());
    }
    EXPECT_TRUE(harness->snapshot("wallpaper/detail.png"));
}

// The picture is held on its way while the button is looked at and tapped again.
TEST_F(WallpaperDetailTest, DownloadSavesThePictureWithoutARequest) {
    auto picture = std::make_shared<testsupport::MockGate>();
    backend().onRoot("GET", "/pictures/good.png", goodPicture().heldUntil(picture));
    open(item("星空之下", 12, "good.png"));
    harness->tap(downloadButton());
    EXPECT_FALSE(ScreenHarness::isEnabled(*downloadButton())) << "busy while the picture is saved";
    // The reply is still held, so this tap meets the disabled button. If it got through, the
    // counts below would show a second saved picture.
    harness->tap(downloadButton());
    picture->open();
    ASSERT_TRUE(waitForToast("壁纸已保存到相册"));
    settle();
    EXPECT_EQ(harness->toastTexts(), std::vector<std::string>{"壁纸已保存到相册"});
    ASSERT_EQ(harness->toasts().size(), 1u);
    EXPECT_LE(ScreenHarness::frameInWindow(*harness->toasts()[0]).maxY(),
              ScreenHarness::frameInWindow(*downloadButton()).minY())
        << "the toast stands clear of the download button";
    // Also the starting point for the failing download below, which must leave the count at 1.
    EXPECT_EQ(savedPictures(), 1u) << "one tap, one picture";
    EXPECT_TRUE(ScreenHarness::isEnabled(*downloadButton()));
    EXPECT_EQ(backend().requestCount(), 1u) << "only the picture is fetched; the back end hears nothing";
    EXPECT_TRUE(harness->snapshot("wallpaper/detail-saved.png"));

    // Lets time pass after the success toast before a second page is opened, whose picture cannot
    // be saved.
    harness->advance(3);
    open(item("霓虹街区", 1, "page.png"));
    harness->tap(downloadButton());
    ASSERT_TRUE(waitForToast("保存失败"));
    EXPECT_EQ(savedPictures(), 1u);
}

} // namespace
