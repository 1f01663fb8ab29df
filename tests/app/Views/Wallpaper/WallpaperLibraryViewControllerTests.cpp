/*
 * Drives the wallpaper library screen in a test window against a loopback back end and checks what
 * a user would see: grid cells, chip colour, overlay, toasts, hearts and saved pictures. Tests
 * that open the screen register a reply before the step that asks for it, then wait until the list
 * was requested often enough and the overlay is gone. Cells and their buttons are looked up afresh
 * through the grid at each check, since a reload may change what is on screen. Gates hold a reply
 * back so that a test can act between a request and its answer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/TechCardView.h"
#include "Views/Wallpaper/LibraryWallpaperCell.h"
#include "Views/Wallpaper/WallpaperCategoryCell.h"
#include "Views/Wallpaper/WallpaperDetailViewController.h"
#include "Views/Wallpaper/WallpaperLibraryViewController.h"
#include "WallpaperScreenTest.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/RefreshControl.h"

namespace {

using namespace wallpapertest;
using testsupport::ScreenHarness;
using WallpaperLibrary::LibraryWallpaperCell;
using WallpaperLibrary::WallpaperCategoryCell;

constexpr const char* listPath = "/wallpaper/list";

class WallpaperLibraryTest : public WallpaperScreenTest {
protected:
    // The reply has to be registered before the push, because showing the screen is what asks for
    // the list. On return the first load is counted, so the next reload is awaited with
    // waitForLoads(2).
    void open(MockReply firstLoad) {
        backend().on("GET", listPath, std::move(firstLoad));
        push(std::make_shared<WallpaperLibraryViewController>());
        waitForLoads(1);
    }
    // The count covers the whole test, not the loads since the last call. A request is recorded
    // before its answer reaches the screen, so the count alone would let checks run too early; the
    // overlay must be gone as well.
    void waitForLoads(std::size_t count) {
        waitFor([&] { return loads() >= count && !harness->find<LoadingView>(); }, "the wallpapers");
        settle();
        harness->advance(0.1);
    }
    std::size_t loads() { return backend().requests("GET", listPath).size(); }
    // Needs at least one list request, as back() on an empty list is undefined. An empty optional
    // means the query had no category at all, which is how the screen asks for every wallpaper.
    std::optional<std::string> lastCategory() {
        return backend().requests("GET", listPath).back().queryValue("category");
    }

    // The height limit passes over any flat collection view on the screen, so that the lookup
    // cannot settle on a low row instead of the grid.
    ui::CollectionView& grid() const {
        return harness->require<ui::CollectionView>(
            [](const ui::CollectionView& view) { return view.bounds().height() > 100; });
    }
    ui::Label& chipTitle() const {
        return harness->require<ui::Label>([](const ui::Label& label) { return label.text() == "全部"; });
    }
    // The scroll and the layout come before the lookup so that an item outside the visible part
    // gets a cell to find. The result is null if there is no cell or it has another type, and it
    // owns nothing, so use it before the grid changes.
    LibraryWallpaperCell* cell(int item) const {
        grid().scrollToItem({0, item}, ui::CollectionViewScrollPosition::None, false);
        harness->layout();
        return dynamic_cast<LibraryWallpaperCell*>(grid().cellForItemAt({0, item}).get());
    }
    template <class T>
    std::vector<T*> inCell(int item) const {
        // Starts from the views of type T in the window and climbs from each one towards the root;
        // those that meet the item's cell are kept, in the order findAll gave them.
        std::vector<T*> found;
        // If the item has no cell this is null. The climb ends before it would compare a null
        // view, so nothing matches and the result is empty.
        const ui::View* root = cell(item);
        for (T* view : harness->findAll<T>())
            for (const ui::View* up = view; up; up = up->superview())
                if (up == root) {
                    found.push_back(view);
                    break;
                }
        return found;
    }
    // Matching by prefix lets "heart" find the like button in both states, "heart" and
    // "heart.fill". Null means that no button in the cell has such a symbol.
    ui::Button* button(int item, const std::string& symbolPrefix) const {
        for (ui::Button* candidate : inCell<ui::Button>(item))
            if (ScreenHarness::symbolName(*candidate).starts_with(symbolPrefix)) return candidate;
        return nullptr;
    }
    // Relies on the like count being the first label found in the cell; a label placed ahead of it
    // would be read instead. With no label, at() throws and the test fails there.
    std::string likes(int item) const { return inCell<ui::Label>(item).at(0)->text(); }
};

TEST_F(WallpaperLibraryTest, FirstDisplayOneChipAllWallpapersAndTheOverlay) {
    // Holding the list back gives the overlay check a fixed moment: the request is out, but its
    // answer cannot arrive before the gate opens.
    auto listed = std::make_shared<testsupport::MockGate>();
    backend().on("GET", listPath,
                 MockReply(MockReply::envelope(json{wallpaper(1), wallpaper(2, nullptr, 1), wallpaper(3, 5)}))
                     .heldUntil(listed));
    push(std::make_shared<WallpaperLibraryViewController>());
    ASSERT_TRUE(backend().waitForRequests(1));
    EXPECT_TRUE(harness->find<LoadingView>()) << "the overlay while the list loads";
    EXPECT_EQ(navigation->topViewController()->title(), "壁纸库");
    listed->open();
    waitForLoads(1);

    const auto request = backend().requests("GET", listPath).back();
    EXPECT_EQ(request.queryValue("page"), "1");
    EXPECT_EQ(request.queryValue("page_size"), "20");
    EXPECT_EQ(request.queryValue("category"), std::nullopt);
    ASSERT_EQ(harness->findAll<WallpaperCategoryCell>().size(), 1u);
    EXPECT_EQ(chipTitle().textColor(), AppColors::textSecondary()) << "no chip highlighted at first";
    // Picks the chip's card by its place in the tree: the card's parent's parent must be the
    // category cell. The inner test keeps a card without a parent from being dereferenced.
    EXPECT_EQ(harness
                  ->find<TechCardView>([](const TechCardView& card) {
                      return dynamic_cast<const WallpaperCategoryCell*>(card.superview() ? card.superview()->superview()
                                                                                         : nullptr);
                  })
                  ->style(),
              TechCardView::Style::normal);

    ASSERT_EQ(grid().numberOfItems(0), 3);
    // In a window 375 wide, two cells take 2 × 165.5 = 331 and leave 44 for margins and the gap.
    // The height is one and a half times the width: 165.5 × 1.5 = 248.25.
    const core::Rect first = ScreenHarness::frameInWindow(*cell(0));
    EXPECT_DOUBLE_EQ(first.width(), 165.5);
    EXPECT_DOUBLE_EQ(first.height(), 248.25);
    struct Case {
        int item;
        const char* likes;
        const char* heart;
    };
    // A liked wallpaper whose reply carries no count counts the user's own like.
    const Case cases[] = {{0, "12", "heart"}, {1, "1", "heart.fill"}, {2, "5", "heart"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(likes(c.item), c.likes);
        ASSERT_TRUE(button(c.item, "heart"));
        // The prefix lookup accepts either heart, so the full name is compared here to tell liked
        // from not liked.
        EXPECT_EQ(ScreenHarness::symbolName(*button(c.item, "heart")), c.heart);
        EXPECT_TRUE(button(c.item, "square.and.arrow.down"));
    }
    EXPECT_TRUE(harness->toastTexts().empty());
    EXPECT_TRUE(harness->snapshot("wallpaper/library.png"));
}

TEST_F(WallpaperLibraryTest, ChipWidthsLeaveRoomForTheSymbol) {
    struct Case {
        double textWidth;
        double chip;
    };
    // The name and its padding (at least 60), then the symbol's 26.
    const Case cases[] = {{20, 86}, {28, 86}, {50, 108}};
    // The padding is 32: 50 + 32 + 26 = 108. A text of 28 reaches the minimum exactly (28 + 32 =
    // 60), and one of 20 is raised to it, so both end at 60 + 26 = 86.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(WallpaperCategoryCell::width(c.textWidth), c.chip) << c.textWidth;
}

TEST_F(WallpaperLibraryTest, TheChipAndThePullAskForAllWallpapers) {
    open(MockReply::envelope(json{wallpaper(1)}));
    // This one registration answers the pull below as well as the later chip tap and second pull.
    backend().on("GET", listPath, MockReply::envelope(json{wallpaper(1), wallpaper(2)}));
    harness->pullToRefresh(grid());
    waitForLoads(2);
    EXPECT_EQ(lastCategory(), std::nullopt) << "a pull before any chip";
    EXPECT_EQ(grid().numberOfItems(0), 2);
    EXPECT_FALSE(harness->require<ui::RefreshControl>().isRefreshing());

    ASSERT_TRUE(harness->tap(&chipTitle()));
    waitForLoads(3);
    EXPECT_EQ(lastCategory(), std::nullopt) << "\"全部\" is id 0: no category";
    EXPECT_EQ(chipTitle().textColor(), AppColors::cyberCyan()) << "highlighted once the list arrived";
    EXPECT_TRUE(harness->snapshot("wallpaper/library-chosen.png"));

    harness->pullToRefresh(grid());
    waitForLoads(4);
    EXPECT_EQ(lastCategory(), std::nullopt);
    EXPECT_EQ(chipTitle().textColor(), AppColors::cyberCyan()) << "a refresh keeps the chosen chip";
    EXPECT_FALSE(harness->require<ui::RefreshControl>().isRefreshing());
    // waitForLoads also accepts more loads than asked for. The exact count shows that opening, two
    // pulls and one tap caused one request apiece.
    EXPECT_EQ(loads(), 4u);
}

TEST_F(WallpaperLibraryTest, AFailedLoadShowsItsMessageAndKeepsTheGrid) {
    open(MockReply::envelope(json{wallpaper(1), wallpaper(2)}));
    backend().on("GET", listPath, MockReply::envelope(nullptr, 500, "服务繁忙", 400));
    harness->pullToRefresh(grid());
    waitForLoads(2);
    EXPECT_EQ(harness->toastTexts(), std::vector<std::string>{"服务繁忙"});
    EXPECT_FALSE(harness->find<LoadingView>());
    EXPECT_FALSE(harness->require<ui::RefreshControl>().isRefreshing());
    EXPECT_EQ(grid().numberOfItems(0), 2);

    // Gives the failure's toast time to go, so that the check for no toasts at the end is not met
    // by an old one.
    harness->advance(3);
    backend().on("GET", listPath, MockReply::envelope(json::array()));
    harness->pullToRefresh(grid());
    waitForLoads(3);
    EXPECT_TRUE(harness->shows("暂无壁纸")) << "an empty answer empties the grid and says so";
    // Only visible cells count, so a cell that is kept but hidden does not fail the check.
    EXPECT_FALSE(harness->find<LibraryWallpaperCell>(
        [](const LibraryWallpaperCell& cell) { return ScreenHarness::isVisible(cell); }));
    EXPECT_TRUE(harness->toastTexts().empty());
}

TEST_F(WallpaperLibraryTest, ALikeIsSentOnceAndItsAnswerShowsAtOnce) {
    open(MockReply::envelope(json{wallpaper(1)}));
    // The gate keeps the first like unanswered while the second tap comes. Without it the answer
    // could arrive between the taps, and the second would rightly send an unlike.
    auto liked = std::make_shared<testsupport::MockGate>();
    backend().on("POST", "/wallpaper/1/like", MockReply(MockReply::envelope(json{{"liked", true}})).heldUntil(liked));
    harness->tap(button(0, "heart"));
    waitForRequests("POST", "/wallpaper/1/like", 1);
    harness->tap(button(0, "heart"));
    liked->open();
    settle();
    harness->advance(0.1);
    EXPECT_EQ(backend().requests("POST", "/wallpaper/1/like").size(), 1u) << "the second tap waits for the answer";
    EXPECT_EQ(ScreenHarness::symbolName(*button(0, "heart")), "heart.fill") << "the like shows without a reload";
    EXPECT_EQ(likes(0), "13");

    backend().on("POST", "/wallpaper/1/like", MockReply::envelope(json{{"liked", false}}));
    harness->tap(button(0, "heart"));
    waitForRequests("POST", "/wallpaper/1/like", 2);
    // Waits for the count rather than the request, since the request is recorded before its answer
    // changes the cell. The count goes 12, 13 and back to 12.
    ASSERT_TRUE(harness->waitUntil([&] { return likes(0) == "12"; })) << "the next tap unlikes, and shows it";
    EXPECT_EQ(ScreenHarness::symbolName(*button(0, "heart")), "heart");

    backend().on("POST", "/wallpaper/1/like", MockReply::envelope(nullptr, 401, "请先登录", 400));
    harness->tap(button(0, "heart"));
    waitForRequests("POST", "/wallpaper/1/like", 3);
    harness->advance(0.1);
    EXPECT_EQ(harness->toastTexts(), std::vector<std::string>{"请先登录"}) << "a failed like says why";
    EXPECT_EQ(ScreenHarness::symbolName(*button(0, "heart")), "heart");
    EXPECT_EQ(likes(0), "12");
    // Still the opening load only: the hearts and counts above came from the like answers, not
    // from reading the list again.
    EXPECT_EQ(loads(), 1u);
}

// Back from another screen the grid is read again. A like answered while that read is out drops it
// and reads again: the read made before the like, released after it, does not take the like away.
TEST_F(WallpaperLibraryTest, ShownAgainTheGridIsReadAgainAndALikeOutranksAReadHeldOverIt) {
    open(MockReply::envelope(json{wallpaper(1)}));
    auto held = std::make_shared<testsupport::MockGate>();
    // The replies are used in order. The second list request gets the state before the like and is
    // held; the third gets the state after it, liked with a count of 13.
    backend().on("GET", listPath,
                 std::vector<MockReply>{MockReply(MockReply::envelope(json{wallpaper(1)})).heldUntil(held),
                                        MockReply::envelope(json{wallpaper(1, 13, 1)})});
    backend().on("POST", "/wallpaper/1/like", MockReply::envelope(json{{"liked", true}}));
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    ASSERT_TRUE(backend().waitForHeldReplies(1)) << "shown again, the grid is read again";
    EXPECT_FALSE(harness->find<LoadingView>()) << "quietly";

    harness->tap(button(0, "heart"));
    waitForRequests("POST", "/wallpaper/1/like", 1);
    // Request 1 opened the screen, request 2 is the held one, and request 3 is the new read that
    // the answered like sets off.
    waitForRequests("GET", listPath, 3);
    settle();
    EXPECT_EQ(ScreenHarness::symbolName(*button(0, "heart")), "heart.fill");
    EXPECT_EQ(likes(0), "13");
    held->open();
    // The old reply must leave the gate and arrive before the checks below. Otherwise they would
    // pass merely because it had not come yet.
    ASSERT_TRUE(harness->waitUntil([&] { return backend().heldReplyCount() == 0; }));
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    harness->advance(0.1);
    EXPECT_EQ(ScreenHarness::symbolName(*button(0, "heart")), "heart.fill") << "the older read is dropped";
    EXPECT_EQ(likes(0), "13");
}

TEST_F(WallpaperLibraryTest, ADownloadIsCountedThenThePictureSaved) {
    // Item 1 points at a web page instead of a picture, so its download is counted by the back end
    // but yields nothing to save.
    open(MockReply::envelope(json{wallpaper(1), wallpaper(2, 3, 0, "page.png")}));
    struct Case {
        const char* name;
        int item;
        MockReply reply;
        const char* toast;
        // Files in the album after the case, added up over the cases: the first saves one, and the
        // two failures leave it at 1.
        std::size_t saved;
    };
    const Case cases[] = {
        {"saved", 0, MockReply::envelope(nullptr), "壁纸已保存", 1},
        {"refused by the back end", 0, MockReply::envelope(nullptr, 404, "壁纸不存在", 400), "壁纸不存在", 1},
        {"no picture at the address", 1, MockReply::envelope(nullptr), "保存失败", 1},
    };
    // Requests expected over both download paths so far. It grows by one per case although each
    // case taps twice, so it ends at 3 after six taps.
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ids start at 1 and items at 0, so item 1 posts to "/wallpaper/2/download".
        const std::string path = "/wallpaper/" + std::to_string(c.item + 1) + "/download";
        // The count's answer waits for the second tap, so that tap comes while the first is on its way.
        auto counted = std::make_shared<testsupport::MockGate>();
        backend().on("POST", path, MockReply(c.reply).heldUntil(counted));
        harness->tap(button(c.item, "square.and.arrow.down"));
        harness->tap(button(c.item, "square.and.arrow.down"));
        counted->open();
        ++sent;
        ASSERT_TRUE(waitForToast(c.toast));
        settle();
        EXPECT_EQ(harness->toastTexts(), std::vector<std::string>{c.toast});
        EXPECT_EQ(backend().requests("POST", "/wallpaper/1/download").size() +
                      backend().requests("POST", "/wallpaper/2/download").size(),
                  sent)
            << "a second tap while one is on its way sends nothing";
        EXPECT_EQ(savedPictures(), c.saved);
        // Lets this case's toast go, because the next case expects its own toast to be the only
        // one.
        harness->advance(3);
    }
}

TEST_F(WallpaperLibraryTest, ACellOpensItsWallpapersPage) {
    open(MockReply::envelope(json{wallpaper(1), wallpaper(2, nullptr)}));
    harness->tap(cell(1));
    harness->advance(1);
    ASSERT_TRUE(dynamic_cast<WallpaperDetailViewController*>(navigation->topViewController()));
    EXPECT_TRUE(harness->findByText("峡谷黄昏2"));
    // The entry was sent without a like count and not liked, so the page shows 0.
    EXPECT_TRUE(harness->findByText("❤️ 0 人喜欢"));
    EXPECT_EQ(loads(), 1u);
}

} // namespace
