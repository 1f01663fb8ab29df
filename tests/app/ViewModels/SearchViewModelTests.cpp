/*
 * Checks how SearchViewModel turns search replies into rows, pages through them and copes with
 * failed or overtaken requests. A reply's lists are added to those the model holds,
 * `searchResults()` flattens them into rows, and the held count against `total_count` decides
 * whether more can be asked for. A refresh empties the lists and goes back to page 1. The tests
 * wait on the shared `log` or for the harness to fall quiet before they look at the model.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "ViewModels/SearchViewModel.h"
#include "ViewModelTest.h"

namespace {

using nlohmann::json;
using viewmodeltest::MockReply;

class SearchViewModelTest : public viewmodeltest::ViewModelTest<SearchViewModel> {};

TEST_F(SearchViewModelTest, RowsComeGamesPostsUsersWithTheirFallbacks) {
    // The entries leave out fields on purpose. A post's title falls back to its content and then
    // to empty text; its author goes from nickname to username to a fixed text for unknown, also
    // when there is no user at all. A user's name goes from nickname to username to empty.
    backend().on(
        "GET", "/search",
        MockReply::envelope(
            {{"games", json::array({{{"id", 1}, {"name", "王者"}, {"description", "MOBA"}}, {{"id", 2}}})},
             {"posts", json::array({{{"id", 10}, {"title", "标题"}, {"user", {{"id", 5}, {"nickname", "阿强"}}}},
                                    {{"id", 11}, {"content", "正文"}, {"user", {{"id", 6}, {"username", "qiang"}}}},
                                    {{"id", 12}, {"user", {{"id", 7}}}},
                                    {{"id", 13}, {"title", "无作者"}}})},
             {"users", json::array({{{"id", 20}, {"nickname", "小明"}, {"bio", "简介"}},
                                    {{"id", 21}, {"username", "xm"}},
                                    {{"id", 22}}})},
             {"topics", json::array({{{"id", 30}, {"name", "话题"}}})},
             {"total_count", 10}}));
    model->search("王");
    ASSERT_TRUE(waitForLog(4)) << testing::PrintToString(log);
    EXPECT_EQ(log, (std::vector<std::string>{"loading", "loaded", "success", "update"}));
    const std::vector<SearchResultAdapter> expected = {
        {1, "王者", "MOBA", "game"},
        {2, "", "", "game"},
        {10, "标题", "发帖者: 阿强", "post"},
        {11, "正文", "发帖者: qiang", "post"},
        {12, "", "发帖者: 未知", "post"},
        {13, "无作者", "发帖者: 未知", "post"},
        {20, "小明", "简介", "user"},
        {21, "xm", "", "user"},
        {22, "", "", "user"},
    };
    EXPECT_EQ(model->searchResults(), expected) << "topics give no rows";
    // Two games, four posts, three users and one topic make 10, which meets the total. The topic
    // has to be counted although it gives no row: the nine rows alone would leave `hasMoreData`
    // true.
    EXPECT_FALSE(model->hasMoreData) << "10 held of 10";
    const auto sent = backend().requests("GET", "/search");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("q"), "王");
    EXPECT_EQ(sent[0].queryValue("page"), "1");
    EXPECT_EQ(sent[0].queryValue("page_size"), "20");
    // A plain search leaves the `type` parameter out of the request altogether.
    EXPECT_FALSE(sent[0].queryValue("type"));
}

TEST_F(SearchViewModelTest, PagesAppendRefreshesClearAndTotalsDecideMore) {
    struct Case {
        const char* name;
        const char* query;
        bool refresh;
        json reply;
        std::size_t rows;
        bool more;
        int nextPage;
        const char* askedPage;
    };
    // The cases run in order on one model. Two users of 5 leave more; a reply without lists keeps
    // 2 of 3 but still moves on to page 3; query "b" adds one game, reaching 3 of 3, and goes on
    // from page 3 because only a refresh resets the paging. The refresh then holds one post
    // against a total of 0, which also means no more.
    const Case cases[] = {
        {"first page",
         "a",
         false,
         {{"users", json::array({{{"id", 1}}, {{"id", 2}}})}, {"total_count", 5}},
         2,
         true,
         2,
         "1"},
        {"no lists still advances", "a", false, {{"total_count", 3}}, 2, true, 3, "2"},
        {"another query appends",
         "b",
         false,
         {{"games", json::array({{{"id", 9}}})}, {"total_count", 3}},
         3,
         false,
         4,
         "3"},
        {"refresh starts again",
         "c",
         true,
         {{"posts", json::array({{{"id", 4}}})}, {"total_count", 0}},
         1,
         false,
         2,
         "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        backend().clearRequests();
        backend().on("GET", "/search", MockReply::envelope(c.reply));
        model->search(c.query, c.refresh);
        if (c.refresh) {
            // Looked at before waiting, so the lists are emptied by the call and not by the reply.
            EXPECT_FALSE(model->hasResults()) << "emptied before the reply";
        }
        ASSERT_TRUE(waitForLog(4)) << testing::PrintToString(log);
        EXPECT_EQ(model->searchResults().size(), c.rows);
        EXPECT_EQ(model->hasMoreData, c.more);
        EXPECT_EQ(model->currentPage, c.nextPage);
        EXPECT_EQ(model->lastQuery, c.query);
        EXPECT_EQ(backend().requests("GET", "/search").at(0).queryValue("page"), c.askedPage);
    }

    log.clear();
    // `hasResults()` and `searchResults()` may disagree: with topics alone the first is true while
    // the second has no rows.
    backend().on("GET", "/search", MockReply::envelope({{"topics", json::array({{{"id", 1}}})}, {"total_count", 1}}));
    model->search("d", true);
    ASSERT_TRUE(waitForLog(4)) << testing::PrintToString(log);
    EXPECT_TRUE(model->hasResults()) << "topics count";
    EXPECT_TRUE(model->searchResults().empty());

    log.clear();
    backend().clearRequests();
    model->search("");
    // An ignored query logs nothing that could be waited for, so the test waits until all is quiet
    // before it checks that nothing happened.
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(backend().requestCount(), 0u) << "an empty query sends nothing";
}

TEST_F(SearchViewModelTest, AFailureKeepsTheHitsAndANewerSearchDropsTheOlder) {
    backend().on("GET", "/search", MockReply::envelope({{"users", json::array({{{"id", 1}}})}, {"total_count", 9}}));
    model->search("a");
    ASSERT_TRUE(waitForLog(4)) << testing::PrintToString(log);
    log.clear();
    backend().on("GET", "/search", MockReply::envelope(nullptr, 500, "搜索失败"));
    // The same query without a refresh asks for the next page. When that fails, the user already
    // held stays and `currentPage` remains 2, so the page can be asked for again.
    model->search("a");
    ASSERT_TRUE(waitForLog(3)) << testing::PrintToString(log);
    EXPECT_EQ(log, (std::vector<std::string>{"loading", "loaded", "error 搜索失败"}));
    EXPECT_EQ(model->users.size(), 1u);
    EXPECT_EQ(model->currentPage, 2);

    log.clear();
    backend().clearRequests();
    auto older = std::make_shared<testsupport::MockGate>();
    // Only the reply to "old" is held back; other queries are answered at once, which lets the
    // later search finish first.
    backend().on("GET", "/search", [older](const testsupport::RecordedRequest& request) {
        if (request.queryValue("q") == "old")
            return MockReply::envelope({{"users", json::array({{{"id", 7}}})}, {"total_count", 1}}).heldUntil(older);
        return MockReply::envelope({{"games", json::array({{{"id", 8}}})}, {"total_count", 1}});
    });
    model->search("old", true);
    // Sent without a refresh while "old" is still out, so it makes no request. The count of two
    // requests below, "old" and "new", depends on that.
    model->search("more");
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    // A refresh is not held up by the request that is out: it goes ahead and takes that request's
    // place.
    model->search("new", true);
    ASSERT_TRUE(harness->waitUntil([&] { return backend().requests().size() >= 2; }));
    ASSERT_TRUE(harness->waitUntilQuiet());
    ASSERT_EQ(model->lastQuery, "new");
    // The older search's reply lands last.
    older->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(backend().requests().size(), 2u) << "no further page while one is out";
    // One row with id 8 means that the late reply, carrying user 7, neither replaced the newer
    // hits nor was added to them.
    ASSERT_EQ(model->searchResults().size(), 1u);
    EXPECT_EQ(model->searchResults()[0].id, 8) << "the superseded reply was dropped";
    EXPECT_EQ(model->lastQuery, "new");
}

} // namespace
