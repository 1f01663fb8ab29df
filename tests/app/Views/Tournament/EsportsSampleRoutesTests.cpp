/*
 * Runs the requests of the team screens against the sample back end and decodes the replies with
 * the screens' own record readers. A test hands value or call a lambda that starts a request with
 * the given completion, then checks what came back. Tests that write sign in first, and later
 * steps read what earlier ones wrote, so the order inside a test matters.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "Services/NetworkService.h"
#include "Services/Network/Uploads.h"
#include "Views/Match/MatchTeam.h"
#include "Views/Team/TeamManagementData.h"
#include "Views/Tournament/MatchmakingItem.h"
#include "Views/Tournament/TeamDetail.h"
#include "Views/Tournament/TeamManageInfo.h"
#include "support/SampleBackend.h"
#include "support/SampleBackendTest.h"

namespace {

// What the esports team screens ask the sample back end for answers in the records they read.
class EsportsSampleRoutesTest : public testsupport::SampleBackendTest {};

TEST_F(EsportsSampleRoutesTest, TheTeamReadsAsItsPage) {
    // The lambda must pass `done` on to the request, as the result reaches the test through it.
    auto team = value<TeamDetail::TeamDetail>([](auto done) {
        NetworkService::request<TeamDetail::TeamDetail>("/teams/1", "GET", std::nullopt, TeamDetail::readTeamDetail,
                                                        done);
    });
    ASSERT_TRUE(team);
    EXPECT_FALSE(team->name.empty());
    // Has to stop the test, because front() on an empty vector is undefined.
    ASSERT_FALSE(team->members.empty());
    EXPECT_EQ(team->members.front().role, "captain");
    EXPECT_FALSE(team->members.front().username.empty());
    auto withoutDescription = value<TeamDetail::TeamDetail>([](auto done) {
        NetworkService::request<TeamDetail::TeamDetail>("/teams/2", "GET", std::nullopt, TeamDetail::readTeamDetail,
                                                        done);
    });
    ASSERT_TRUE(withoutDescription);
    // Team 2 stands for a team without a description: the record must still read, with the field
    // left empty and not filled with a substitute.
    EXPECT_FALSE(withoutDescription->description);
}

// The captain's tools of team 1, whose captain is the sample account: every write answers and the
// next read shows it.
TEST_F(EsportsSampleRoutesTest, TheCaptainsToolsReadTheTeamAndEveryWriteAnswers) {
    signInAsSample();
    // Used before and after the writes, so both states come through the same path and reader.
    auto read = [this] {
        return value<TeamManage::TeamManageInfo>([](auto done) {
            NetworkService::request<TeamManage::TeamManageInfo>("/teams/1", "GET", std::nullopt,
                                                                TeamManage::readTeamManageInfo, done);
        });
    };
    auto team = read();
    ASSERT_TRUE(team);
    ASSERT_GE(team->members.size(), 3u);
    EXPECT_FALSE(team->members.front().joinedAt.empty());

    // ASSERT_TRUE leaves only this lambda, not the test: a step without an answer is recorded and
    // the steps after it still run. The error is read only when the result is a failure, as a
    // success holds none.
    auto succeeds = [this](std::string path, std::string method, std::optional<Params> params) {
        auto done = call<bool>([&](auto finish) { NetworkService::requestSimple(path, method, params, finish); });
        ASSERT_TRUE(done) << path;
        EXPECT_TRUE(*done) << method << " " << path << ": " << (*done ? "" : done->error().errorDescription());
    };
    // Comes before the PUT below, which sends the returned address as the team's logo. The file is
    // opened as binary so that its bytes go out unchanged.
    auto upload = value<UploadResultItem>([](auto done) {
        // A JPEG the back end decodes whole: it keeps nothing else.
        std::ifstream picture(testsupport::SampleBackend::sourceDir() / "tests/fixtures/images/ramp-grey.jpg",
                              std::ios::binary);
        NetworkService::uploadImage(std::string(std::istreambuf_iterator<char>(picture), {}), "team_logo", done);
    });
    ASSERT_TRUE(upload);
    // Only the start is compared, as the port follows it.
    EXPECT_TRUE(upload->url.starts_with("http://127.0.0.1:")) << upload->url;
    succeeds("/teams/1", "PUT", Params{{"name", "雷霆二队"}, {"description", "新简介"}, {"logo", upload->url}});
    succeeds("/teams/1/members", "POST", Params{{"user_identifier", "风之旅人"}});
    succeeds("/teams/1/members/10003/role", "PUT", Params{{"role", "vice_captain"}});
    succeeds("/teams/1/members/10004", "DELETE", std::nullopt);
    // Read before the captaincy is handed over, so the checks below see just the four writes
    // above.
    team = read();
    ASSERT_TRUE(team);
    EXPECT_EQ(team->name, "雷霆二队");
    EXPECT_EQ(team->logo, upload->url);
    // One member was added and one removed, so the count ends where it began: 4 + 1 - 1 = 4.
    EXPECT_EQ(team->members.size(), 4u);
    // The new member is expected last, after those who were there before.
    EXPECT_EQ(team->members.back().name, "风之旅人");
    // Has to be the last of the captain's writes: from here on the signed-in account is no longer
    // captain, which the refusal below depends on.
    succeeds("/teams/1/transfer", "POST", Params{{"new_captain_id", 10002}});
    // Calls directly instead of through `succeeds`, because here an answer that is a failure is
    // the right outcome.
    auto refused =
        call<bool>([](auto finish) { NetworkService::requestSimple("/teams/1", "DELETE", std::nullopt, finish); });
    ASSERT_TRUE(refused);
    EXPECT_FALSE(*refused) << "only the captain disbands, and the captaincy went";
}

TEST_F(EsportsSampleRoutesTest, MembersAndInvitationsListAndAnInviteAnswersYesOnce) {
    signInAsSample();
    // Read once before and once after the invites, so the test compares counts and does not depend
    // on how many invitations the sample starts with.
    auto list = [this] {
        return value<TeamManagement::TeamManagementData>([](auto done) {
            NetworkService::request<TeamManagement::TeamManagementData>("/team/1/members", "GET", std::nullopt,
                                                                        TeamManagement::readTeamManagementData, done);
        });
    };
    auto before = list();
    ASSERT_TRUE(before);
    EXPECT_GE(before->members.size(), 3u);
    ASSERT_FALSE(before->invitations.empty());
    // No reader is passed: the reply's value is itself the bool.
    auto invite = [this] {
        return value<bool>([](auto done) {
            NetworkService::request<bool>("/team/1/invite", "POST", Params{{"user_id", 10006}}, done);
        });
    };
    EXPECT_EQ(invite(), true);
    // Needs an answer that holds false; a request that brought no value would not compare equal.
    EXPECT_EQ(invite(), false) << "a user invited already is refused";
    auto after = list();
    ASSERT_TRUE(after);
    // Two invites were sent but only the first may count: with 1 invitation before, there must be
    // 2 now, not 3.
    EXPECT_EQ(after->invitations.size(), before->invitations.size() + 1);
    EXPECT_EQ(value<bool>([](auto done) {
                  NetworkService::request<bool>("/team/1/members/10003", "DELETE", std::nullopt, done);
              }),
              true);
}

TEST_F(EsportsSampleRoutesTest, RecruitingTeamsAndMatchmakingAnswerWhatTheirScreensRead) {
    for (const char* game : {"all", "honor", "lol", "dota2", "pubg"}) {
        auto teams = value<std::vector<TeamMatch::MatchTeam>>([game](auto done) {
            NetworkService::request<std::vector<TeamMatch::MatchTeam>>("/team/match", "GET", Params{{"game", game}},
                                                                       listOf(TeamMatch::readMatchTeam), done);
        });
        ASSERT_TRUE(teams) << game;
        // Only the unfiltered list must hold teams; for a single game an empty list that decodes
        // is enough. The std::string makes == compare the text and not two pointers.
        if (std::string(game) == "all") {
            EXPECT_GE(teams->size(), 3u);
        }
    }
    // Teams and players come from different paths but must both read as MatchmakingItem. The skill
    // is already part of the path, so no parameters are passed.
    for (const char* path : {"/matchmaking/teams?skill=50", "/matchmaking/players?skill=72"}) {
        auto found = value<std::vector<TeamMatchmaking::MatchmakingItem>>([path](auto done) {
            NetworkService::request<std::vector<TeamMatchmaking::MatchmakingItem>>(
                path, "GET", std::nullopt, listOf(TeamMatchmaking::readMatchmakingItem), done);
        });
        ASSERT_TRUE(found) << path;
        ASSERT_FALSE(found->empty()) << path;
    }
    // The lists above are read before signing in; only the invitation is sent as the sample
    // account.
    signInAsSample();
    auto sent = call<bool>([](auto done) {
        NetworkService::requestSimple("/invitations", "POST", Params{{"target_id", 10003}, {"type", "matchmaking"}},
                                      done);
    });
    ASSERT_TRUE(sent);
    EXPECT_TRUE(*sent);
}

} // namespace
