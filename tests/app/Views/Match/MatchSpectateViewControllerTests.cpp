/*
 * Drives the spectate screen against a mock backend and checks the score line, the status, the
 * event rows and the stream player that come out of a reply. The first test writes a small HLS
 * movie and serves it from that backend, so that real frames can be waited for, then covers the
 * screen with another one and comes back to it. The second feeds it addresses that are not played
 * and a reply with a key missing. Both go through openSpectate(), which registers the reply before
 * the screen is opened, because opening it sends the request.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "MatchCentreScreenTest.h"
#include "Views/Common/ErrorView.h"
#include "Views/Match/MatchSpectateViewController.h"
#include "Views/Match/SpectateInfo.h"
#include "platform/media/playback/Player.h"
#include "platform/media/playback/PlayerItem.h"
#include "platform/media/playback/PlayerViewController.h"
#include "support/MediaFixtures.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

// The right score is -1, which the screen writes as "-", so the score line reads "1 : -" unless a
// test overwrites the keys afterwards.
json spectate(const std::string& streamUrl, json events, const std::string& status = "第三局进行中") {
    return {{"id", 101},        {"team_a_score", 1},       {"team_b_score", -1},
            {"status", status}, {"stream_url", streamUrl}, {"events", std::move(events)}};
}

json line(int64_t minute, const std::string& text) { return {{"minute", minute}, {"text", text}}; }

class MatchSpectateTest : public MatchCentreScreenTest {
protected:
    void openSpectate(MockReply reply, int64_t matchId = 0) {
        backend().on("GET", "/match/{id}/spectate", std::move(reply));
        // matchId has to be set before open(), because the request path is built from it: 0 asks
        // for /match/0/spectate, 101 for /match/101/spectate.
        screen = std::make_shared<MatchSpectateViewController>();
        screen->matchId = matchId;
        open(screen, "/match/{id}/spectate");
    }
    // Searches the child controllers, since the screen embeds its player as a child. Null means
    // that there is no player controller among them, or that the one found holds no player.
    std::shared_ptr<media::Player> player() const {
        for (const auto& child : screen->children())
            if (auto* found = dynamic_cast<media::PlayerViewController*>(child.get())) return found->player();
        return nullptr;
    }
    std::string stream() { return backend().origin() + "/hls/smptebars/live.m3u8"; }

    std::shared_ptr<MatchSpectateViewController> screen;
};

TEST_F(MatchSpectateTest, ScoreStatusAndEventsShowInOrderAndTheStreamPlaysUntilLeft) {
    testsupport::writeTestMovie(home.path(), "match.m3u8", media::AssetWriter::FileType::HLS);
    const std::string movie = testsupport::serveFolder(backend(), home.path()) + "match.m3u8";
    openSpectate(
        MockReply::envelope(spectate(movie, json::array({line(24, "星辰战队 偷下主宰"), line(3, "夜行者战队 拿下一血"),
                                                         line(3, ""), line(-1, "开赛前")}))));
    EXPECT_EQ(lastPath("/match/{id}/spectate"), "/match/0/spectate") << "an unset match is 0";
    EXPECT_EQ(screen->title(), "观战");
    EXPECT_TRUE(labelShowing("1 : -")) << "a score not known yet";
    EXPECT_TRUE(labelShowing("第三局进行中"));
    EXPECT_EQ(rows(table()),
              (std::vector<std::vector<std::string>>{
                  {"24' - 星辰战队 偷下主宰"}, {"3' - 夜行者战队 拿下一血"}, {"3' - 暂无描述"}, {"开赛前"}}))
        << "in the order sent, an event before the start without its minute, one without text saying so";
    ASSERT_TRUE(player());
    EXPECT_EQ(player()->currentItem()->url().absoluteString(), movie);
    EXPECT_GT(player()->rate(), 0);
    // A rate above 0 only says that playing was asked for; a current frame shows that the stream
    // was really decoded.
    ASSERT_TRUE(harness->waitUntil([&] { return player()->currentFrame() != nullptr; }, 10));
    harness->expectLegibleLayout("match-spectate");
    EXPECT_TRUE(harness->snapshot("match/match-spectate.png"));

    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.1);
    EXPECT_EQ(player()->rate(), 0) << "no sound goes on behind another screen";

    // Shown again, the match is read again: the score and the events move on, and the stream stays
    // as the screen left it rather than starting over.
    const std::shared_ptr<media::Player> playing = player();
    json later = spectate(movie, json::array({line(31, "夜行者战队 推掉高地")}));
    later["team_a_score"] = 2;
    // Replaces the reply for the same path, so the second read gets the score 2 and a single
    // event.
    backend().on("GET", "/match/{id}/spectate", MockReply::envelope(later));
    navigation->popViewController(false);
    harness->advance(0.1);
    waitForRequests("GET", "/match/{id}/spectate", 2);
    ASSERT_TRUE(harness->waitUntil([&] { return labelShowing("2 : -") != nullptr; }));
    EXPECT_EQ(rows(table()), (std::vector<std::vector<std::string>>{{"31' - 夜行者战队 推掉高地"}}));
    // The pointers are compared, so a new player on the same address would fail here too.
    EXPECT_EQ(player(), playing) << "the stream is not started over";
    EXPECT_EQ(player()->rate(), 0);
}

TEST_F(MatchSpectateTest, AnAddressThatIsNoWebAddressPlaysNothingAndAFailureSaysWhy) {
    struct Case {
        const char* url;
    };
    const Case cases[] = {{""}, {"file:///etc/passwd"}, {"live"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        navigation.reset();
        openSpectate(MockReply::envelope(spectate(c.url, json::array(), "live")), 101);
        EXPECT_TRUE(labelShowing("1 : -"));
        // The status word "live" comes out as 进行中, while free text such as 第三局进行中 in the test
        // above is shown as sent.
        EXPECT_TRUE(labelShowing("进行中"));
        EXPECT_EQ(table().numberOfRows(0), 0);
        EXPECT_FALSE(player());
        backend().clearRequests();
    }

    // The address is a web address here, so the missing player comes from the failed reply. One
    // event without its "text" key fails the whole reply: the score is not shown either.
    json withoutText = spectate(stream(), json::array({line(1, "a")}));
    withoutText["events"][0].erase("text");
    navigation.reset();
    openSpectate(MockReply::envelope(withoutText), 101);
    EXPECT_EQ(lastPath("/match/{id}/spectate"), "/match/101/spectate");
    EXPECT_FALSE(harness->findByText("1 : -"));
    EXPECT_EQ(table().numberOfRows(0), 0);
    EXPECT_TRUE(harness->find<ErrorView>([](const ErrorView& v) { return testsupport::ScreenHarness::isVisible(v); }))
        << "where the events go";
    EXPECT_FALSE(player());
    EXPECT_FALSE(harness->shows("0:00")) << "no empty player above the failure";
    EXPECT_TRUE(harness->toastTexts().empty());
}

} // namespace
