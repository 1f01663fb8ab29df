/*
 * Drives the search results screen on tab 0 against scripted replies and checks how it looks when
 * the request fails, when nothing matches and when texts are very long. The tests that expect a
 * reply go through open(), which returns once the load has ended; the offline test shows the
 * screen itself and scripts no reply.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "Views/Common/LoadingView.h"
#include "Views/Search/SearchResultsViewController.h"
#include "support/StateScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

// Search results, opened from the Home tab, in the states users meet.
class SearchStatesTest : public testsupport::StateScreenTest {
protected:
    void open(json results, std::string keyword) {
        // The reply must be in place before the screen is shown, because the screen sends its
        // search without further action from the test.
        backend().on("GET", "/search", MockReply::envelope(std::move(results)));
        showInTab(std::make_shared<SearchResultsViewController>(std::move(keyword)), 0);
        waitForRequests("GET", "/search", 1);
        // A recorded request does not mean its reply is on screen yet. Waiting for the loading
        // view to go keeps the checks from running on the loading state.
        waitFor([&] { return !harness->find<LoadingView>(); }, "the load to end");
        settle();
    }
};

TEST_F(SearchStatesTest, ASearchOffline) {
    goOffline();
    showInTab(std::make_shared<SearchResultsViewController>("王者荣耀"), 0);
    EXPECT_TRUE(letRepeatsRunOutUntilShown("搜索失败，请重试"));
    EXPECT_TRUE(harness->toastTexts().empty()) << "the failure page says it, once";
    EXPECT_TRUE(harness->snapshot("search/state-offline.png"));
    expectFailedPage("搜索失败，请重试", {"未找到相关结果"});
    EXPECT_TRUE(testsupport::snapshotState(*harness, "search/offline", true));
}

TEST_F(SearchStatesTest, NothingFound) {
    open({{"total_count", 0}}, "不存在的关键词");
    EXPECT_TRUE(harness->toastTexts().empty());
    EXPECT_TRUE(harness->findByText("未找到相关结果")) << "the list explains itself";
    EXPECT_FALSE(harness->findByText("重试")) << "nothing failed";
    EXPECT_TRUE(testsupport::snapshotState(*harness, "search/empty", true));
}

TEST_F(SearchStatesTest, LongNamesOfEveryKind) {
    // One long string serves as keyword, title, nickname, bio, name and category, with one hit of
    // each kind, so a single snapshot covers the row layouts together.
    const std::string name = longName;
    open({{"posts", json::array({{{"id", 1},
                                  {"title", name + "的上分心得"},
                                  {"content", name + "分享了整整一个赛季的打野路线。"},
                                  {"user", {{"id", 5}, {"nickname", name}}}}})},
          {"users", json::array({{{"id", 20}, {"nickname", name}, {"bio", name + "的个人简介"}}})},
          {"games", json::array({{{"id", 30}, {"name", name}, {"category", name}, {"rating", 4.5}}})},
          {"topics", json::array({{{"id", 40}, {"name", name}}})},
          {"total_count", longFigure}},
         name);
    EXPECT_TRUE(testsupport::snapshotState(*harness, "search/long-texts", true));
}

} // namespace
