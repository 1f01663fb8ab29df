/*
 * Drives the list of the user's tournaments against the mock back end: what the rows show, which
 * filter goes out with a request, what empty and failed replies leave on the screen, and how a
 * late reply is treated. open() sets the first reply, pushes the screen and keeps its table;
 * switchTo() then changes the filter, which sends a new request. Tests count the requests to know
 * when a step has gone out, so an extra or missing one shifts the numbers after it. The last test
 * needs no screen and reads single records.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "EsportsScreenTest.h"
#include "Views/Tournament/MyTournament.h"
#include "Views/Tournament/MyTournamentsViewController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/lists/TableView.h"
#include "support/MockBackend.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

// Holds the five keys a record needs; the date and the team are fixed, so rows differ only in id,
// title and status.
json entry(int64_t id, const std::string& title, const std::string& status) {
    return {{"id", id},
            {"title", title},
            {"status", status},
            {"join_date", "2026-11-20 20:00"},
            {"team_name", "夜行者战队"}};
}

class MyTournamentsTest : public EsportsScreenTest {
protected:
    // The reply is set before the push, because the screen asks for its list on its own once it
    // appears.
    void open(MockReply reply) {
        backend().on("GET", "/tournaments/my", std::move(reply));
        auto screen = std::make_shared<MyTournamentsViewController>();
        push(screen);
        waitForRequests("GET", "/tournaments/my", 1);
        // Searches hidden views too, since a test may open with an empty list, where the table is
        // not visible.
        list = firstIn<ui::TableView>(*screen->view());
    }
    // Hidden or not.
    ui::TableView& table() const { return *list; }
    // Not owned: it points into the screen's view tree, and it is null until open() has run, so
    // table() must not be called earlier.
    ui::TableView* list = nullptr;
    // Sets the index and then sends ValueChanged itself, as a user's choice would.
    void switchTo(int segment) {
        auto* control = harness->find<ui::SegmentedControl>();
        control->setSelectedSegmentIndex(segment);
        control->sendActions(ui::ControlEvent::ValueChanged);
    }
    std::vector<std::string> filtersSent() {
        std::vector<std::string> sent;
        for (const auto& request : backend().requests("GET", "/tournaments/my"))
            sent.push_back(request.queryValue("filter").value_or("?"));
        return sent;
    }
    bool emptyStateShows() const { return labelShowing("暂无赛事") && labelShowing("快去报名参加赛事吧"); }
};

TEST_F(MyTournamentsTest, EachFilterIsAskedForAndRowsShowTheirState) {
    // States read in their own words, whatever the letter case; a word of no known state as it came.
    const json rows =
        json::array({entry(1, "周末挑战赛", "ongoing"), entry(2, "年度总决赛", "finished"),
                     entry(3, "新春杯", "registration"), entry(4, "大写赛", "Ongoing"), entry(5, "空状态赛", ""),
                     entry(int64_t{1} << 40, "大编号赛", "ongoing"), entry(7, "待定赛", "待定")});
    open(MockReply::envelope(rows));
    EXPECT_EQ(navigation->topViewController()->title(), "我的赛事");
    struct Row {
        std::vector<std::string> texts;
        ui::Color colour;
    };
    // In the order of `rows`, since one index serves both. The registration, empty and unknown
    // states share the warning colour.
    const Row expected[] = {
        {{"周末挑战赛", "战队: 夜行者战队", "进行中", "加入时间: 2026-11-20 20:00"}, AppColors::success()},
        {{"年度总决赛", "战队: 夜行者战队", "已结束", "加入时间: 2026-11-20 20:00"}, AppColors::textTertiary()},
        {{"新春杯", "战队: 夜行者战队", "报名中", "加入时间: 2026-11-20 20:00"}, AppColors::warning()},
        {{"大写赛", "战队: 夜行者战队", "进行中", "加入时间: 2026-11-20 20:00"}, AppColors::success()},
        {{"空状态赛", "战队: 夜行者战队", "", "加入时间: 2026-11-20 20:00"}, AppColors::warning()},
        {{"大编号赛", "战队: 夜行者战队", "进行中", "加入时间: 2026-11-20 20:00"}, AppColors::success()},
        {{"待定赛", "战队: 夜行者战队", "待定", "加入时间: 2026-11-20 20:00"}, AppColors::warning()},
    };
    for (int row = 0; row < 7; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(rowTexts(table(), row), expected[row].texts);
        auto cell = table().cellForRowAt({0, row});
        // The dot is known only by its size, 8 by 8 inside this cell; a change of that size in the
        // row's design has to be made here too.
        const ui::View* dot = harness->find([&](const ui::View& view) {
            return view.isDescendant(cell.get()) && view.bounds().width() == 8 && view.bounds().height() == 8;
        });
        ASSERT_TRUE(dot);
        EXPECT_EQ(dot->backgroundColor(), expected[row].colour);
    }
    // The loop ended at the last row; the snapshot is to start at the first.
    table().scrollToRow({0, 0}, ui::TableViewScrollPosition::Top, false);
    harness->layout();
    EXPECT_TRUE(harness->snapshot("tournament/my-tournaments.png"));

    backend().on("GET", "/tournaments/{id}", MockReply::envelope(nullptr));
    rowTexts(table(), 5);
    ASSERT_TRUE(harness->tap(table().cellForRowAt({0, 5}).get()));
    harness->advance(0.5);
    EXPECT_EQ(navigation->topViewController()->title(), "赛事详情");
    waitForRequests("GET", "/tournaments/{id}", 1);
    // 1 << 40 is 1099511627776, beyond 32 bits: an id cut to 32 bits on its way would arrive as 0.
    EXPECT_EQ(backend().requests("GET", "/tournaments/{id}").back().path, "/tournaments/1099511627776");
    navigation->popViewController(false);
    harness->advance(0.5);
    waitForRequests("GET", "/tournaments/my", 2); // back from the detail, read again

    // Two requests have gone out by now, the opening and the return. Segment 2 makes the third (5
    // - 2), segment 1 the fourth and segment 0 the fifth.
    for (int segment : {2, 1, 0}) {
        switchTo(segment);
        waitForRequests("GET", "/tournaments/my", static_cast<std::size_t>(5 - segment));
    }
    // The first two are the opening and the return; then segments 2, 1 and 0 give finished,
    // ongoing and all.
    EXPECT_EQ(filtersSent(), (std::vector<std::string>{"all", "all", "finished", "ongoing", "all"}));
    EXPECT_EQ(backend().requests("GET", "/tournaments/my").back().body, "");
}

TEST_F(MyTournamentsTest, EmptyAndFailedRepliesEmptyTheListAndSayWhich) {
    // Starts with one row, so that the cases below have something to clear.
    open(MockReply::envelope(json::array({entry(1, "周末挑战赛", "ongoing")})));
    ASSERT_EQ(table().numberOfRows(0), 1);
    struct Case {
        const char* name;
        MockReply reply;
        bool failed;
    };
    const Case cases[] = {{"empty", MockReply::envelope(json::array()), false},
                          {"refused", MockReply::envelope(nullptr, 500, "维护中"), true},
                          {"undecodable", MockReply::envelope(json::array({json{{"id", "1"}, {"title", "x"}}})), true}};
    // Goes 1, 2, 1 over the three cases, so each one picks a segment other than the one selected.
    int segment = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().on("GET", "/tournaments/my", c.reply);
        // Counted before the switch, so the wait below ends only with the request this case
        // causes.
        const std::size_t before = backend().requests("GET", "/tournaments/my").size();
        switchTo(segment);
        segment = segment == 1 ? 2 : 1;
        waitForRequests("GET", "/tournaments/my", before + 1);
        EXPECT_EQ(emptyStateShows(), !c.failed) << "a failure is not shown as a list without entries";
        EXPECT_EQ(buttonTitled("重试") != nullptr, c.failed);
        EXPECT_FALSE(ScreenHarness::isVisible(table()));
        EXPECT_EQ(table().numberOfRows(0), 0) << "the table never holds rows the list lost";
        EXPECT_TRUE(harness->toastTexts().empty());
    }
    harness->expectLegibleLayout("my-tournaments-empty");
}

TEST_F(MyTournamentsTest, AReplyOfAFilterNoLongerChosenIsDropped) {
    open(MockReply::envelope(json::array()));
    // Shared between the handler and the test: the reply waits on it until the test opens it.
    auto ongoingReply = std::make_shared<testsupport::MockGate>();
    // Answers by the filter asked for: ongoing is held back, while another filter is answered at
    // once. This lets the older request finish after the newer one.
    backend().on("GET", "/tournaments/my", [ongoingReply](const testsupport::RecordedRequest& request) {
        if (request.queryValue("filter") == "ongoing")
            return MockReply(MockReply::envelope(json::array({entry(1, "进行中的赛", "ongoing")})))
                .heldUntil(ongoingReply);
        return MockReply::envelope(json::array({entry(2, "结束了的赛", "finished")}));
    });
    switchTo(1);
    switchTo(2);
    // The opening makes one request and the two switches one each. The held request counts as
    // well, as it has arrived though its answer has not left.
    waitForRequests("GET", "/tournaments/my", 3);
    ASSERT_EQ(table().numberOfRows(0), 1);
    EXPECT_EQ(rowTexts(table(), 0).front(), "结束了的赛");
    ongoingReply->open();
    // Without this wait the checks below could pass merely because the late reply had not come in
    // yet.
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    harness->layout();
    ASSERT_EQ(table().numberOfRows(0), 1);
    EXPECT_EQ(rowTexts(table(), 0).front(), "结束了的赛") << "the late reply of the filter left is dropped";
}

// Back from a tournament's detail (where the user may have signed a team up), the filter chosen
// is read again and the new entry shows.
TEST_F(MyTournamentsTest, BackFromATournamentTheListShowsTheEntriesAsTheyAreNow) {
    open(MockReply::envelope(json::array({entry(1, "周末挑战赛", "ongoing")})));
    backend().on("GET", "/tournaments/1", MockReply::envelope(nullptr));
    // Leaves the filter the screen opens with, so that a return which fell back to "all" would be
    // noticed.
    switchTo(1);
    waitForRequests("GET", "/tournaments/my", 2);
    // Set after the second request and before the detail opens, so the read on the way back is the
    // one that gets two entries.
    backend().on(
        "GET", "/tournaments/my",
        MockReply::envelope(json::array({entry(5, "新春杯", "registration"), entry(1, "周末挑战赛", "ongoing")})));
    openAndComeBack(table().cellForRowAt({0, 0}).get(), "赛事详情");
    waitForRequests("GET", "/tournaments/my", 3);
    EXPECT_EQ(filtersSent().back(), "ongoing") << "the filter chosen stays";
    ASSERT_EQ(table().numberOfRows(0), 2);
    EXPECT_EQ(rowTexts(table(), 0).front(), "新春杯");
}

TEST(MyTournamentRecordTest, AllFiveKeysAreRequiredAndTyped) {
    const json whole = entry(7, "新春杯", "ongoing");
    struct Case {
        const char* name;
        const char* key;
        json value;
        bool reads;
    };
    // Marks a key to be taken out. Null cannot serve for that, because a key sent as null is a
    // case of its own.
    const json absent = json::value_t::discarded;
    // The first case puts back the id the entry already has, which proves that the unchanged
    // record reads; the other cases then fail only through their one change.
    const Case cases[] = {
        {"as sent", "id", 7, true},
        {"the id as text", "id", "7", false},
        {"no team", "team_name", absent, false},
        {"a null status", "status", nullptr, false},
        {"a numeric date", "join_date", 20261120, false},
    };
    for (const Case& c : cases) {
        json reply = whole;
        if (c.value.is_discarded()) reply.erase(c.key);
        else reply[c.key] = c.value;
        EXPECT_EQ(readAsReply(reply, MyTournaments::readMyTournament).has_value(), c.reads) << c.name;
    }
}

} // namespace
