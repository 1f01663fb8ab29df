/*
 * Checks two wallpaper view models that use the same list, like and download paths: one replaces
 * its list with each load, the other appends page after page and can refresh what it has read.
 * Helpers build pages with consecutive ids, so a list is checked by its ids alone. Scripting a
 * path again changes the answer for later requests, so tests with overlapping loads wait until the
 * first request has arrived before they script the second. The fixture's log gives the order of
 * callbacks, and a settling wait after it exposes lines that should not be there.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ViewModelTest.h"
#include "ViewModels/WallpaperViewModel.h"
#include "ViewModels/WallpapersViewModel.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

using Strings = std::vector<std::string>;

constexpr const char* wallpaperListPath = "/wallpaper/list";

// Ids run from first up to, but not including, first + count, so a count of 0 gives the empty page
// that the last paging step needs.
json wallpaperPage(int64_t first, int count) {
    json page = json::array();
    for (int64_t id = first; id < first + count; ++id)
        page.push_back({{"id", id}, {"title", "壁纸" + std::to_string(id)}, {"like_count", 3}, {"is_liked", 0}});
    return page;
}

// A template because both view models under test have a `wallpapers` list of the same item type.
template <class Model>
std::vector<int64_t> wallpaperIds(const Model& model) {
    std::vector<int64_t> ids;
    for (const WallpaperItem& wallpaper : model.wallpapers) ids.push_back(wallpaper.id);
    return ids;
}

// The ids expected from wallpaperPage with the same arguments: (50, 2) gives 50 and 51.
std::vector<int64_t> wallpaperIdRange(int64_t first, int count) {
    std::vector<int64_t> ids;
    for (int64_t id = first; id < first + count; ++id) ids.push_back(id);
    return ids;
}

// The message comes back in the log after "error ", which is how the tests recognise the refusal.
MockReply wallpaperRefusal(const std::string& message) { return MockReply::envelope(nullptr, 400, message, 400); }

// ---- The library's view model -------------------------------------------------------------------

class WallpaperViewModelTest : public viewmodeltest::ViewModelTest<WallpaperViewModel> {
protected:
    // The base SetUp comes first because it creates the model. The callback belongs to that model,
    // so a later resetModel would leave the new one without it.
    void SetUp() override {
        viewmodeltest::ViewModelTest<WallpaperViewModel>::SetUp();
        model->onWallpaperDownloaded = [this](bool downloaded) {
            log.push_back(downloaded ? "downloaded yes" : "downloaded no");
        };
    }
};

// The second call shows that the category list is replaced and not appended to: it still holds one
// entry.
TEST_F(WallpaperViewModelTest, TheOneLocalCategoryWithoutARequest) {
    for (int call = 0; call < 2; ++call) {
        log.clear();
        model->loadCategories();
        // The extra settling gives a stray request time to reach the back end before the request
        // count is checked.
        ASSERT_TRUE(waitForLog(1, 0.1));
        EXPECT_EQ(log, Strings{"update"});
        ASSERT_EQ(model->categories.size(), 1u);
        const WallpaperCategoryItem& all = model->categories[0];
        EXPECT_EQ(all.id, 0);
        EXPECT_EQ(all.name, "全部");
        EXPECT_EQ(all.icon, "square.grid.2x2");
        EXPECT_EQ(all.count, 0);
    }
    EXPECT_EQ(backend().requestCount(), 0u);
    EXPECT_FALSE(model->selectedCategory);
}

// An id of 0 or -1 is treated like no id and sends no category at all, while 12 is sent as the
// text "12".
TEST_F(WallpaperViewModelTest, TheCategoryTextOfEachId) {
    struct Case {
        std::optional<int64_t> id;
        std::optional<std::string> category;
    };
    const Case cases[] = {{std::nullopt, std::nullopt}, {0, std::nullopt}, {-1, std::nullopt}, {12, "12"}};
    backend().on("GET", wallpaperListPath, MockReply::envelope(wallpaperPage(1, 2)));
    for (const Case& c : cases) {
        // -99 merely labels the case without an id in the failure output.
        SCOPED_TRACE(c.id.value_or(-99));
        log.clear();
        model->loadWallpapers(c.id);
        ASSERT_TRUE(waitForLog(3));
        EXPECT_EQ(log, (Strings{"loading", "loaded", "update"}));
        // Requests pile up over the cases, so the newest one is this case's.
        const auto request = backend().requests("GET", wallpaperListPath).back();
        EXPECT_EQ(request.queryValue("page"), "1");
        EXPECT_EQ(request.queryValue("page_size"), "20");
        EXPECT_EQ(request.queryValue("category"), c.category);
    }
}

// An empty answer is a valid result and clears the list, whereas a refusal leaves the three
// wallpapers of the first load in place.
TEST_F(WallpaperViewModelTest, ALoadReplacesTheListAndAFailureKeepsIt) {
    backend().on("GET", wallpaperListPath, MockReply::envelope(wallpaperPage(1, 3)));
    model->loadWallpapers();
    ASSERT_TRUE(waitForLog(3));
    EXPECT_EQ(wallpaperIds(*model), wallpaperIdRange(1, 3));

    log.clear();
    backend().on("GET", wallpaperListPath, wallpaperRefusal("服务繁忙"));
    model->loadWallpapers();
    ASSERT_TRUE(waitForLog(3));
    EXPECT_EQ(log, (Strings{"loading", "loaded", "error 服务繁忙"}));
    EXPECT_EQ(wallpaperIds(*model), wallpaperIdRange(1, 3));

    log.clear();
    backend().on("GET", wallpaperListPath, MockReply::envelope(json::array()));
    model->loadWallpapers();
    ASSERT_TRUE(waitForLog(3));
    EXPECT_EQ(log, (Strings{"loading", "loaded", "update"}));
    EXPECT_TRUE(model->wallpapers.empty());
}

TEST_F(WallpaperViewModelTest, TheLatestLoadWinsWhateverOrderTheRepliesCome) {
    auto late = std::make_shared<testsupport::MockGate>();
    backend().on("GET", wallpaperListPath, MockReply(MockReply::envelope(wallpaperPage(1, 3))).heldUntil(late));
    model->loadWallpapers(12);
    // The first load must have reached the back end, and so taken the held reply, before the path
    // is scripted again; otherwise it could be given the second page.
    ASSERT_TRUE(backend().waitForRequests(1));
    backend().on("GET", wallpaperListPath, MockReply::envelope(wallpaperPage(50, 2)));
    model->loadWallpapers();
    // Two "loading" lines, then the "loaded" and "update" of the second load. The first load's
    // reply is still behind its gate.
    ASSERT_TRUE(waitForLog(4));
    late->open();
    settle(5);
    // Two loads but one "loaded": the outdated reply ends without reporting anything, not even the
    // end of its loading.
    EXPECT_EQ(log, (Strings{"loading", "loading", "loaded", "update"}));
    EXPECT_EQ(wallpaperIds(*model), wallpaperIdRange(50, 2)) << "the first chip's late reply is dropped";
}

// For a failed download the download callback hears false before the error is reported. A
// successful like logs an update even here, where the wallpaper was already liked and its state
// does not change.
TEST_F(WallpaperViewModelTest, LikesAndDownloadsReportInTheirOrder) {
    WallpaperItem liked;
    liked.id = 3;
    liked.likeCount = 5;
    liked.isLiked = true;
    model->wallpapers = {liked};
    struct Case {
        const char* name;
        std::function<void()> send;
        const char* path;
        MockReply reply;
        Strings log;
    };
    const Case cases[] = {
        {"a like",
         [&] { model->likeWallpaper(3); },
         "/wallpaper/3/like",
         MockReply::envelope(json{{"liked", true}}),
         {"update"}},
        {"a refused like",
         [&] { model->likeWallpaper(3); },
         "/wallpaper/3/like",
         wallpaperRefusal("请先登录"),
         {"error 请先登录"}},
        {"a download",
         [&] { model->downloadWallpaper(3); },
         "/wallpaper/3/download",
         MockReply::envelope(nullptr),
         {"downloaded yes"}},
        {"a failed download",
         [&] { model->downloadWallpaper(3); },
         "/wallpaper/3/download",
         wallpaperRefusal("壁纸不存在"),
         {"downloaded no", "error 壁纸不存在"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        backend().on("POST", c.path, c.reply);
        c.send();
        // Waiting on after the expected count lets a surplus line, such as a loading report, show
        // up in the comparison.
        ASSERT_TRUE(waitForLog(c.log.size(), 0.2));
        EXPECT_EQ(log, c.log) << "no loading is reported";
    }

    log.clear();
    // The path still answers with the refusal from the last case. Without a download callback the
    // error alone is logged, so the view model must cope with an unset callback.
    model->onWallpaperDownloaded = nullptr;
    model->downloadWallpaper(3);
    ASSERT_TRUE(waitForLog(1, 0.2));
    EXPECT_EQ(log, Strings{"error 壁纸不存在"});
}

// The count moves by one when the answered state differs from the shown one: 12 becomes 13 on a
// like, 5 becomes 4 on an unlike, and 5 stays when it was already liked. An unlike at 0 stays at 0
// instead of going negative. When the reply carries no state, the unliked wallpaper becomes liked
// and 7 becomes 8.
TEST_F(WallpaperViewModelTest, ALikeTakesTheStateTheBackEndAnswered) {
    struct Case {
        const char* name;
        bool liked;
        int64_t count;
        json reply;
        bool likedAfter;
        int64_t countAfter;
    };
    const Case cases[] = {
        {"liked", false, 12, {{"liked", true}}, true, 13},
        {"unliked", true, 5, {{"liked", false}}, false, 4},
        {"already liked", true, 5, {{"liked", true}}, true, 5},
        {"unliked at a count never seen", true, 0, {{"liked", false}}, false, 0},
        {"no state answered", false, 7, json::object(), true, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WallpaperItem shown;
        shown.id = 3;
        shown.isLiked = c.liked;
        shown.likeCount = c.count;
        // A second item shows that the answer is applied by id and not to the whole list.
        WallpaperItem other;
        other.id = 4;
        model->wallpapers = {shown, other};
        log.clear();
        backend().on("POST", "/wallpaper/3/like", MockReply::envelope(c.reply));
        model->likeWallpaper(3);
        ASSERT_TRUE(waitForLog(1, 0.2));
        EXPECT_EQ(log, Strings{"update"});
        EXPECT_EQ(model->wallpapers[0].isLiked, c.likedAfter);
        EXPECT_EQ(model->wallpapers[0].likeCount, c.countAfter);
        EXPECT_FALSE(model->wallpapers[1].isLiked) << "another wallpaper keeps its state";
        EXPECT_EQ(model->wallpapers[1].likeCount, 0);
    }
}

TEST_F(WallpaperViewModelTest, AViewModelGoneBeforeTheReplyHearsNothing) {
    bool downloaded = false;
    model->onWallpaperDownloaded = [&](bool) { downloaded = true; };
    // One gate holds both replies, so the list and the download are both still open when the model
    // is destroyed.
    auto afterRelease = std::make_shared<testsupport::MockGate>();
    backend().on("GET", wallpaperListPath, MockReply(MockReply::envelope(wallpaperPage(1, 2))).heldUntil(afterRelease));
    backend().on("POST", "/wallpaper/1/download", MockReply(MockReply::envelope(nullptr)).heldUntil(afterRelease));
    model->loadWallpapers();
    model->downloadWallpaper(1);
    // Both requests must have arrived before the model goes, or the test might not have two
    // replies left to deliver.
    ASSERT_TRUE(backend().waitForRequests(2));
    model.reset();
    // Clears the lines logged while the model was alive, so that what remains comes from the late
    // replies.
    log.clear();
    afterRelease->open();
    settle(5);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(downloaded);
}

// ---- The paged view model -----------------------------------------------------------------------

class WallpapersViewModelTest : public viewmodeltest::ViewModelTest<WallpapersViewModel> {
protected:
    // Runs one successful load to its end. A page here reports success before update, a line the
    // other view model leaves out. A refresh logs the same four lines however many pages it reads,
    // and each of those requests gets this same page.
    void load(bool refresh, const json& page) {
        log.clear();
        backend().on("GET", wallpaperListPath, MockReply::envelope(page));
        model->loadWallpapers(refresh);
        ASSERT_TRUE(waitForLog(4));
        EXPECT_EQ(log, (Strings{"loading", "loaded", "success", "update"}));
    }
    // The returned completion writes to the fixture's log, so its place among the other callbacks
    // can be compared.
    std::function<void(bool)> recordAnswer() {
        return [this](bool answer) { log.push_back(answer ? "answer yes" : "answer no"); };
    }
};

TEST_F(WallpapersViewModelTest, PagesAppendAndARefreshStartsOver) {
    struct Step {
        bool refresh;
        int64_t first;
        int count;
        const char* pageAskedFor;
        std::vector<int64_t> ids;
        int currentPage;
        bool hasMoreData;
    };
    // A full page of 20 means more may follow; 19 ends the list. After three pages the refresh
    // asks for 1, 2 and 3 again and gets ids 100 to 104 three times, yet the list holds them once
    // and currentPage stays 4. A plain load still asks for page 4 although hasMoreData is false,
    // and the empty answer moves currentPage on to 5.
    const Step steps[] = {
        {false, 1, 20, "1", wallpaperIdRange(1, 20), 2, true},
        {false, 21, 20, "2", wallpaperIdRange(1, 40), 3, true},
        {false, 41, 19, "3", wallpaperIdRange(1, 59), 4, false},
        // The three pages read are read again, each answered with the same five.
        {true, 100, 5, "1,2,3", wallpaperIdRange(100, 5), 4, false},
        {false, 0, 0, "4", wallpaperIdRange(100, 5), 5, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pageAskedFor);
        // Taken before the load, so that pagesAskedSince looks at this step's requests and skips
        // the earlier ones.
        const std::size_t sent = backend().requests("GET", wallpaperListPath).size();
        load(step.refresh, wallpaperPage(step.first, step.count));
        EXPECT_EQ(pagesAskedSince(wallpaperListPath, sent), step.pageAskedFor);
        const auto request = backend().requests("GET", wallpaperListPath).back();
        EXPECT_EQ(request.queryValue("page_size"), "20");
        EXPECT_EQ(request.queryValue("category"), std::nullopt);
        EXPECT_EQ(wallpaperIds(*model), step.ids);
        EXPECT_EQ(model->currentPage, step.currentPage);
        EXPECT_EQ(model->hasMoreData, step.hasMoreData);
    }

    log.clear();
    backend().on("GET", wallpaperListPath, wallpaperRefusal("服务繁忙"));
    // Page 5 is refused, so currentPage must stay 5: moving on would skip that page for good.
    model->loadWallpapers();
    ASSERT_TRUE(waitForLog(3));
    EXPECT_EQ(log, (Strings{"loading", "loaded", "error 服务繁忙"}));
    EXPECT_EQ(model->currentPage, 5) << "a failed page is asked for again";
    EXPECT_EQ(wallpaperIds(*model), wallpaperIdRange(100, 5));
}

TEST_F(WallpapersViewModelTest, ARefreshDropsThePageItSupersedes) {
    auto superseded = std::make_shared<testsupport::MockGate>();
    backend().on("GET", wallpaperListPath, MockReply(MockReply::envelope(wallpaperPage(1, 20))).heldUntil(superseded));
    model->loadWallpapers();
    // Ignored because the first page is still out. A refresh in the same situation is sent.
    model->loadWallpapers();
    // The held reply must belong to the first load before the path gets its new answer for the
    // refresh.
    ASSERT_TRUE(backend().waitForRequests(1));
    backend().on("GET", wallpaperListPath, MockReply::envelope(wallpaperPage(1, 20)));
    model->loadWallpapers(true);
    // One "loading" from the held page and the four lines of the finished refresh.
    ASSERT_TRUE(waitForLog(5));
    superseded->open();
    settle(5);
    // The two requests are the held page and the refresh, which asks for a single page because
    // none had been read yet.
    EXPECT_EQ(backend().requests("GET", wallpaperListPath).size(), 2u)
        << "the second next page while one is out sent nothing";
    // Both replies carry ids 1 to 20, and the list must hold them once.
    EXPECT_EQ(wallpaperIds(*model), wallpaperIdRange(1, 20));
}

// The completion is answered before an error is reported. The wallpaper is not in the model's list
// during these cases, so a successful like logs its answer and no update.
TEST_F(WallpapersViewModelTest, LikesAndDownloadsAnswerTheirCompletionFirst) {
    WallpaperItem wallpaper;
    wallpaper.id = 4;
    struct Case {
        const char* name;
        std::function<void()> send;
        const char* path;
        MockReply reply;
        Strings log;
    };
    const Case cases[] = {
        {"a like",
         [&] { model->toggleLike(wallpaper, recordAnswer()); },
         "/wallpaper/4/like",
         MockReply::envelope(json{{"liked", true}}),
         {"answer yes"}},
        {"a refused like",
         [&] { model->toggleLike(wallpaper, recordAnswer()); },
         "/wallpaper/4/like",
         wallpaperRefusal("请先登录"),
         {"answer no", "error 请先登录"}},
        {"a download",
         [&] { model->downloadWallpaper(wallpaper, recordAnswer()); },
         "/wallpaper/4/download",
         MockReply::envelope(nullptr),
         {"answer yes"}},
        {"a failed download",
         [&] { model->downloadWallpaper(wallpaper, recordAnswer()); },
         "/wallpaper/4/download",
         wallpaperRefusal("壁纸不存在"),
         {"answer no", "error 壁纸不存在"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        backend().on("POST", c.path, c.reply);
        c.send();
        ASSERT_TRUE(waitForLog(c.log.size(), 0.2));
        EXPECT_EQ(log, c.log);
    }
    // A like or download for an unlisted wallpaper must not add it to the list.
    EXPECT_TRUE(model->wallpapers.empty());

    // With the wallpaper listed, the same like also changes the model's own copy: its count goes
    // from 0 to 1.
    model->wallpapers = {wallpaper};
    log.clear();
    backend().on("POST", "/wallpaper/4/like", MockReply::envelope(json{{"liked", true}}));
    model->toggleLike(wallpaper, recordAnswer());
    ASSERT_TRUE(waitForLog(1, 0.2));
    EXPECT_TRUE(model->wallpapers[0].isLiked) << "a listed wallpaper shows the answer";
    EXPECT_EQ(model->wallpapers[0].likeCount, 1);
}

} // namespace
