/*
 * Puts the wallpaper library and the detail page into their edge states (empty, offline, very long
 * texts, failed save) and compares each with a stored snapshot. Library tests set up the reply or
 * the address first, open the screen and wait for the load to end; detail tests hand a filled item
 * straight to the page and need no list. The visibility helpers keep the empty, error and loading
 * views apart, so a test can show that one appears without another.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Models/WallpaperModels.h"
#include "Services/NetworkService.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/Toast.h"
#include "Views/Wallpaper/WallpaperDetailViewController.h"
#include "Views/Wallpaper/WallpaperLibraryViewController.h"
#include "WallpaperScreenTest.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/CollectionView.h"
#include "support/StateSnapshots.h"

namespace {

using namespace wallpapertest;
using testsupport::ScreenHarness;
using testsupport::snapshotState;
using testsupport::waitThroughRetries;

constexpr const char* stateListPath = "/wallpaper/list";
// Forty characters, as a long wallpaper title reads.
constexpr const char* stateLongTitle = "超长标题的壁纸来自遥远的星辰大海之外的神秘国度而且还在继续加长到四十个字的样子";

// The wallpaper library and a wallpaper's page in the states users meet.
class WallpaperStatesTest : public WallpaperScreenTest {
protected:
    void openLibrary() { push(std::make_shared<WallpaperLibraryViewController>()); }
    // Counts all list requests that reached the test back end since the test began. The overlay
    // must be gone too, as a request is recorded before its answer is shown.
    void waitForLoads(std::size_t count) {
        waitFor([&] { return backend().requests("GET", stateListPath).size() >= count && !overlayShows(); },
                "the wallpapers");
        settle();
        harness->advance(0.1);
    }
    bool overlayShows() const { return harness->find<LoadingView>(); }
    // A view that exists but is hidden does not count, so the screen may keep its placeholder
    // around while the grid shows.
    bool placeholderShows() const {
        return harness->find<EmptyStateView>([](const EmptyStateView& v) { return ScreenHarness::isVisible(v); });
    }
    bool errorShows() const {
        return harness->find<ErrorView>([](const ErrorView& v) { return ScreenHarness::isVisible(v); });
    }
    // Returns -1 when no tall collection view is found, so a missing grid is not mistaken for an
    // empty one.
    int gridItems() const {
        auto* grid =
            harness->find<ui::CollectionView>([](const ui::CollectionView& v) { return v.bounds().height() > 100; });
        return grid ? grid->numberOfItems(0) : -1;
    }
};

TEST_F(WallpaperStatesTest, AnEmptyLibrarySaysSo) {
    backend().on("GET", stateListPath, MockReply::envelope(json::array()));
    openLibrary();
    waitForLoads(1);
    EXPECT_TRUE(placeholderShows()) << "the grid's place says why it is empty";
    EXPECT_TRUE(harness->shows("暂无壁纸"));
    EXPECT_FALSE(errorShows());
    EXPECT_TRUE(snapshotState(*harness, "wallpaper/library-empty", true));
}

TEST_F(WallpaperStatesTest, TheLibraryOfflineAndBackOnline) {
    // The override comes before the screen opens because opening starts the load. Requests to this
    // address do not reach the test back end and so are not in its record.
    NetworkService::setBaseURLOverride("http://127.0.0.1:1/api/v1");
    openLibrary();
    EXPECT_TRUE(waitThroughRetries(*harness, [&] { return errorShows() && !overlayShows(); }));
    EXPECT_FALSE(placeholderShows()) << "a failure is not an empty library";
    EXPECT_TRUE(snapshotState(*harness, "wallpaper/library-offline", true));

    // Back online, the retry brings the wallpapers in the placeholder's place.
    Toast::hide();
    // The address and the reply must both be in place before the retry is tapped. The failed
    // attempts went elsewhere, so the retry is this back end's first list request and
    // waitForLoads(1) waits for it.
    NetworkService::setBaseURLOverride(backend().baseURL());
    backend().on("GET", stateListPath, MockReply::envelope(json{wallpaper(1), wallpaper(2)}));
    ASSERT_TRUE(harness->tap("重试"));
    waitForLoads(1);
    EXPECT_EQ(gridItems(), 2);
    EXPECT_FALSE(errorShows());
}

TEST_F(WallpaperStatesTest, TenDigitLikesInTheGrid) {
    backend().on("GET", stateListPath,
                 MockReply::envelope(json{wallpaper(1, 1234567890), wallpaper(2, 9999999999LL, 1), wallpaper(3, 0)}));
    openLibrary();
    waitForLoads(1);
    // 9999999999 is above the 32-bit limit of 4294967295, so this fails if the count is narrowed
    // on its way to the label, and also if it is shortened for display.
    EXPECT_TRUE(harness->findByText("9999999999")) << "the count in full";
    EXPECT_TRUE(snapshotState(*harness, "wallpaper/library-long", true));
}

TEST_F(WallpaperStatesTest, APageWithALongTitleAndTenDigitLikes) {
    WallpaperItem item;
    item.id = 9;
    item.title = stateLongTitle;
    item.imageUrl = pictureAddress("good.png");
    item.likeCount = 1234567890;
    push(std::make_shared<WallpaperDetailViewController>(item));
    harness->layout();
    EXPECT_TRUE(harness->findByText(stateLongTitle));
    EXPECT_TRUE(harness->findByText("❤️ 1234567890 人喜欢"));
    EXPECT_TRUE(snapshotState(*harness, "wallpaper/detail-long", true));
}

TEST_F(WallpaperStatesTest, APageWhosePictureCouldNotBeSaved) {
    WallpaperItem item;
    item.id = 9;
    item.title = "霓虹街区";
    item.imageUrl = pictureAddress("page.png");
    push(std::make_shared<WallpaperDetailViewController>(item));
    harness->layout();
    // The match must be the button itself; if the text were found on another kind of view the cast
    // would give null and the next line would stop the test.
    auto* download = dynamic_cast<ui::Button*>(harness->findByText("下载壁纸"));
    ASSERT_TRUE(download);
    ASSERT_TRUE(harness->tap(download));
    // The address serves a web page that does not decode, so the save fails. The toast marks that
    // end, and only after it is the button's state worth checking.
    ASSERT_TRUE(waitForToast("保存失败"));
    harness->advance(0.3);
    EXPECT_TRUE(ScreenHarness::isEnabled(*download)) << "ready for another try";
    EXPECT_FALSE(toastShows("已保存"));
    EXPECT_TRUE(snapshotState(*harness, "wallpaper/detail-save-failed", true));
}

} // namespace
