/*
 * Sends the live screens' requests to the sample back end and checks that the replies can be read
 * by the code that uses them. Lists go through expectList(), which pairs a path with a screen's
 * own record reader, while the single replay and the shared NetworkService calls go through
 * value() directly. The test signs in first, and the requests after it run as that user.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Services/Endpoints/LiveRoomEndpoints.h"
#include "Services/Endpoints/LiveStreamEndpoints.h"
#include "Services/NetworkService.h"
#include "Views/Live/FollowedAnchorsViewController.h"
#include "Views/Live/LiveCategoriesViewController.h"
#include "Views/Live/LiveCategoryFilterViewController.h"
#include "Views/Live/LivePlazaViewController.h"
#include "Views/Live/LiveRankViewController.h"
#include "Views/Live/LiveReplayListViewController.h"
#include "Views/Live/LiveReplayViewController.h"
#include "Views/Live/LiveSquareViewController.h"
#include "support/SampleBackendTest.h"

namespace {

// Every path live discovery asks for answers on the sample back end in a form its reader takes.
class LiveSampleRoutesTest : public testsupport::SampleBackendTest {
protected:
    // Requests the path and reads the reply as a list of T with the given reader. The path is
    // traced, so a failure names its route. Emptiness is checked only when a list came back, and
    // nonEmpty is false where no match is a fair answer.
    template <class T>
    void expectList(const std::string& path, RecordReader<T> read, bool nonEmpty = true) {
        SCOPED_TRACE(path);
        auto list = value<std::vector<T>>([&](Completion<std::vector<T>> done) {
            NetworkService::request<std::vector<T>>(path, "GET", std::nullopt, listOf(read), done);
        });
        if (list && nonEmpty) {
            EXPECT_FALSE(list->empty());
        }
    }
};

TEST_F(LiveSampleRoutesTest, EveryReaderTakesItsRoute) {
    signInAsSample();
    expectList("/live/categories", LiveCategories::readLiveCategory);
    // The same route is read twice because two screens each have their own reader for it, and a
    // change to the reply has to suit both.
    expectList("/live/categories", LiveCategoryFilter::readLiveCategory);
    expectList("/live/plaza?page=1", LivePlaza::readLiveRoom);
    // The keyword holds a space, &, = and #, which would split or cut off a query string if left
    // unescaped. It need not match a room, so an empty list passes.
    expectList(LivePlaza::plazaPath(1, 1, "巅峰 a&b=c#"), LivePlaza::readLiveRoom, false);
    expectList("/live/square?page=1", LiveSquare::readLiveItem);
    expectList(LiveSquare::squarePath(1, "巅峰"), LiveSquare::readLiveItem);
    for (const char* type : {"popularity", "revenue", "gift"})
        expectList(std::string("/live/rank?type=") + type, LiveRank::readRankItem);
    expectList("/live/followed-anchors", FollowedAnchors::readAnchorInfo);
    expectList("/live/replays?page=1", LiveReplayList::readLiveReplay);
    auto replay = value<LiveReplay::LiveReplay>([](Completion<LiveReplay::LiveReplay> done) {
        NetworkService::request<LiveReplay::LiveReplay>("/live/replays/1", "GET", std::nullopt,
                                                        LiveReplay::readLiveReplay, done);
    });
    // The video has to come from the loopback host, whatever the port.
    if (replay) {
        EXPECT_TRUE(replay->videoUrl.starts_with("http://127.0.0.1:")) << replay->videoUrl;
    }

    // The shared readers of the live home and the stream list take the same routes.
    auto names = value<std::vector<std::string>>([](auto done) { NetworkService::getLiveCategoryNames(done); });
    if (names) {
        EXPECT_FALSE(names->empty());
    }
    auto records = value<std::vector<LiveCategoryItem>>([](auto done) { NetworkService::getLiveCategories(done); });
    if (records) {
        ASSERT_FALSE(records->empty());
        // The front record is read only after the assert above, since front() on an empty vector
        // is undefined.
        EXPECT_TRUE(records->front().liveCount);
    }
    // The results of these last calls are dropped, so an empty list is accepted here.
    value<std::vector<LiveReplayItem>>([](auto done) { NetworkService::getLiveReplays(done); });
    value<std::vector<LiveRoomItem>>([](auto done) { NetworkService::getLiveRooms(std::nullopt, done); });
    value<std::vector<LiveRoomItem>>([](auto done) { NetworkService::getFollowingLives(done); });
}

} // namespace
