/*
 * Opens the rankings screen on canned replies and reads its rows back as text, together with the
 * colour of each medal. A test registers a reply, pushes the screen and waits for its request;
 * after that it works on the table found in the screen's view. The tests cover the order by place,
 * the placeholder for empty and failed replies, the fresh reading after a visit to a team, and the
 * request of a screen that was given no tournament.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "EsportsScreenTest.h"
#include "Utils/ColorHelpers.h"
#include "Views/Tournament/RankCell.h"
#include "Views/Tournament/TeamRank.h"
#include "Views/Tournament/TournamentRankingsViewController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/TableView.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

// Fills in each key the tests need for a row that can be read. Callers that want a row without a
// place pass 0 and then erase the key or set it to null.
json rank(int place, int64_t teamId, const std::string& name, int wins, int losses, int points) {
    return {{"rank", place}, {"team_id", teamId}, {"team_name", name}, {"logo", "http://127.0.0.1:1/l.png"},
            {"wins", wins},  {"losses", losses},  {"points", points}};
}

class TournamentRankingsTest : public EsportsScreenTest {
protected:
    // Waits for one request more than the path had before, so a test can open the screen
    // repeatedly. The tournament is a field and not a constructor argument, and it has to be set
    // before the push: the request's path is built from it, and an unset one asks for tournament
    // 0.
    void open(MockReply reply, int64_t tournamentId = 5) {
        const std::string path = "/tournaments/" + std::to_string(tournamentId) + "/rankings";
        const std::size_t before = backend().requests("GET", path).size();
        backend().on("GET", path, std::move(reply));
        auto screen = std::make_shared<TournamentRankingsViewController>();
        screen->tournamentId = tournamentId;
        push(screen);
        list = firstIn<ui::TableView>(*screen->view());
        waitForRequests("GET", path.c_str(), before + 1);
    }
    // Hidden or not.
    ui::TableView& table() const { return *list; }
    // Not owned: it points into the view of the screen opened last, and each open() replaces it.
    ui::TableView* list = nullptr;
    // The medal of row `row`, when it shows one.
    const ui::ImageView* medal(int row) {
        rowTexts(table(), row);
        auto cell = table().cellForRowAt({0, row});
        // The search runs over everything on screen, so it is narrowed to medals that lie inside
        // this row's cell. A hidden medal counts as none, since a cell may keep the view and
        // merely not show it.
        const ui::View* found = cell ? harness->find([&](const ui::View& view) {
            return ScreenHarness::symbolName(view) == "medal.fill" && ScreenHarness::isVisible(view) &&
                   view.isDescendant(cell.get());
        })
                                     : nullptr;
        // A failed search stays null through the cast, and so does a view of another kind, so
        // callers have one test to make.
        return dynamic_cast<const ui::ImageView*>(found);
    }
    bool placeholderShows() const { return labelShowing("暂无排行") && labelShowing("比赛开始后将显示排名"); }
};

// The back end's place decides the order and the medal, whatever the order of the reply; teams
// without a place (none, null, or none above 0) come last, in the order sent; a team sent without
// a name reads as not known.
TEST_F(TournamentRankingsTest, RowsGoByTheirPlaceWithMedalsForTheFirstThree) {
    json noPlace = rank(0, 35, "无名队", 0, 1, 0);
    noPlace.erase("rank");
    json nullPlace = rank(0, 36, "空名次队", 0, 2, 0);
    nullPlace["rank"] = nullptr;
    // The reply has places none, 3, -1, 1, null, 9, 2. The rows come out as 1, 2, 3, 9 and then
    // the three without a usable place as they were sent: the -1 stays between the missing and the
    // null one and is not sorted by its value.
    open(MockReply::envelope(json::array({noPlace, rank(3, 31, "雷霆战队", 4, 3, 12), rank(-1, 37, "负名次队", 0, 3, 0),
                                          rank(1, 32, "😀笑脸队", 6, 1, 18), nullPlace,
                                          rank(9, 34, "阿尔法战队", 1, 6, 3), rank(2, 33, "", 5, 2, 15)})));
    EXPECT_EQ(navigation->topViewController()->title(), "赛事排行");
    EXPECT_FALSE(placeholderShows());
    ASSERT_EQ(table().numberOfRows(0), 7);
    struct Row {
        std::vector<std::string> texts;
        std::optional<ui::Color> medal;
    };
    // A row with a medal has four texts; the others start with one more, "#9" or "-", where the
    // medal would be. The next text is the first character of the name, a whole emoji for "😀笑脸队",
    // or "?" when the name is empty.
    const Row rows[] = {
        {{"😀", "😀笑脸队", "胜: 6 负: 1", "18分"}, AppColors::accentGold()},
        {{"?", "--", "胜: 5 负: 2", "15分"}, colorWithHex("#C0C0C0")},
        {{"雷", "雷霆战队", "胜: 4 负: 3", "12分"}, colorWithHex("#CD7F32")},
        {{"#9", "阿", "阿尔法战队", "胜: 1 负: 6", "3分"}, std::nullopt},
        {{"-", "无", "无名队", "胜: 0 负: 1", "0分"}, std::nullopt},
        {{"-", "负", "负名次队", "胜: 0 负: 3", "0分"}, std::nullopt},
        {{"-", "空", "空名次队", "胜: 0 负: 2", "0分"}, std::nullopt},
    };
    for (int row = 0; row < 7; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(rowTexts(table(), row), rows[row].texts);
        const ui::ImageView* shown = medal(row);
        // Stops the test if a medal shows where none is expected or the reverse, because the
        // expected colour is dereferenced only when a medal is there.
        ASSERT_EQ(shown != nullptr, rows[row].medal.has_value());
        if (shown) {
            EXPECT_EQ(shown->tintColor(), *rows[row].medal);
        }
    }
    table().scrollToRow({0, 0}, ui::TableViewScrollPosition::Top, false);
    harness->layout();
    EXPECT_TRUE(harness->snapshot("tournament/rankings.png"));

    backend().on("GET", "/teams/{id}", MockReply::envelope(nullptr));
    // Row 2 holds place 3, which is team 31. The entry at index 2 of the reply is team 37, so a
    // tap that used the order of the reply would ask for the wrong team.
    auto cell = table().cellForRowAt({0, 2});
    ASSERT_TRUE(harness->tap(cell.get()));
    harness->advance(0.5);
    EXPECT_EQ(navigation->topViewController()->title(), "战队详情");
    waitForRequests("GET", "/teams/{id}", 1);
    EXPECT_EQ(backend().requests("GET", "/teams/{id}").back().path, "/teams/31") << "the row's team, by place";
}

TEST_F(TournamentRankingsTest, EmptyAndFailedRepliesShowAPlaceholderWithoutAToast) {
    struct Case {
        MockReply reply;
        bool failed;
    };
    // The last reply succeeds but its row has only a place and a team, without a name or any
    // figures, so it cannot be read and counts as a failure just like the 500.
    const Case cases[] = {{MockReply::envelope(json::array()), false},
                          {MockReply::envelope(nullptr, 500, "排行维护中"), true},
                          {MockReply::envelope(json::array({json{{"rank", 1}, {"team_id", 3}}})), true}};
    for (const auto& [reply, failed] : cases) {
        open(reply);
        // An empty ranking says so; a failed one offers another try instead.
        EXPECT_EQ(placeholderShows(), !failed);
        EXPECT_EQ(buttonTitled("重试") != nullptr, failed);
        EXPECT_FALSE(ScreenHarness::isVisible(table()));
        EXPECT_TRUE(harness->toastTexts().empty());
        harness->expectLegibleLayout("tournament-rankings-empty");
        // The next round looks for texts and buttons on the whole screen, so this one is taken
        // away first.
        navigation->popToRootViewController(false);
        harness->advance(0.5);
    }
}

// Back from a team's page (whose captain may have renamed the team), the rankings are read again;
// a reading overtaken by a later one is dropped when it comes at last.
TEST_F(TournamentRankingsTest, BackFromATeamThePlacesShowAsTheyAreNow) {
    open(MockReply::json(json::array({rank(1, 7, "雷霆战队", 5, 1, 15)})));
    backend().on("GET", "/teams/{id}", MockReply::envelope(nullptr));
    auto lateReading = std::make_shared<testsupport::MockGate>();
    // Set after the first load, for the two readings still to come: request 2 gets the old name,
    // held at the gate, and request 3 the new one at once. The differing names show which reply
    // was applied.
    backend().on("GET", "/tournaments/5/rankings",
                 std::vector<MockReply>{
                     MockReply(MockReply::json(json::array({rank(1, 7, "雷霆战队", 5, 1, 15)}))).heldUntil(lateReading),
                     MockReply::json(json::array({rank(1, 7, "雷霆二队", 5, 1, 15)}))});
    // Opening the screen made request 1, so the first visit to the team must lead to request 2 and
    // the second to request 3. The second visit is what overtakes the held reading.
    for (std::size_t reading : {2u, 3u}) {
        openAndComeBack(table().cellForRowAt({0, 0}).get(), "战队详情");
        harness->waitUntil([&] { return backend().requests("GET", "/tournaments/5/rankings").size() >= reading; });
    }
    settle();
    EXPECT_EQ(rowTexts(table(), 0).at(1), "雷霆二队") << "the new name shows";
    lateReading->open();
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    harness->layout();
    EXPECT_EQ(rowTexts(table(), 0).at(1), "雷霆二队") << "an overtaken reading that comes late is dropped";
}

TEST_F(TournamentRankingsTest, AnUnsetTournamentAsksForZero) {
    // Does not use open(), which always sets a tournament. The fixture's table pointer therefore
    // stays null, and the test looks only at the placeholder.
    backend().on("GET", "/tournaments/0/rankings", MockReply::envelope(json::array()));
    push(std::make_shared<TournamentRankingsViewController>());
    waitForRequests("GET", "/tournaments/0/rankings", 1);
    EXPECT_TRUE(placeholderShows());
}

} // namespace
