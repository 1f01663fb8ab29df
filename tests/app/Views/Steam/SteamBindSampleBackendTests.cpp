#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Models/SteamModels.h"
#include "Services/Endpoints/CS2Endpoints.h"
#include "support/SampleBackendTest.h"

namespace {

constexpr const char* sampleSteamId = "76561198000000001";

// The binding as the screen reports it, against the bundled back end: the sample account is bound
// to the sample Steam account, with Prime, no VAC ban and 1234 hours on record.
class SteamBindSampleBackendTest : public testsupport::SampleBackendTest {
protected:
    std::optional<CS2SteamBindInfo> info() {
        return value<CS2SteamBindInfo>(
            [](Completion<CS2SteamBindInfo> done) { NetworkService::getCS2SteamBindInfo(std::move(done)); });
    }
    std::optional<Result<CS2SteamBindInfo>> bind(std::optional<int> prime, std::optional<int> vac,
                                                 std::optional<int> hours, const std::string& assertion,
                                                 std::optional<std::string> name = std::nullopt) {
        return call<CS2SteamBindInfo>([&](Completion<CS2SteamBindInfo> done) {
            NetworkService::bindCS2Steam(sampleSteamId, name, std::nullopt, prime, vac, hours, std::nullopt, assertion,
                                         std::move(done));
        });
    }
};

TEST_F(SteamBindSampleBackendTest, ARebindKeepsWhatItDoesNotSayAndNeverTakesTheVACFlag) {
    signInAsSample();
    std::optional<CS2SteamBindInfo> before = info();
    ASSERT_TRUE(before);
    ASSERT_TRUE(before->isPrime);
    ASSERT_EQ(before->csPlayHour, 1234);

    // What the binding screen sends after a profile lookup that failed: no name, and none of the
    // three figures.
    std::optional<Result<CS2SteamBindInfo>> rebound =
        bind(std::nullopt, std::nullopt, std::nullopt, sampleSteamAssertion());
    ASSERT_TRUE(rebound && *rebound) << (rebound && !*rebound ? rebound->error().errorDescription() : "no answer");
    std::optional<CS2SteamBindInfo> after = info();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->steam64Id, sampleSteamId);
    EXPECT_TRUE(after->isPrime) << "a re-bind keeps the Prime on record";
    EXPECT_FALSE(after->vacBan);
    EXPECT_EQ(after->csPlayHour, 1234) << "a re-bind keeps the play hours on record";
    EXPECT_EQ(after->steamName, before->steamName) << "a re-bind keeps the name on record";
    EXPECT_EQ(after->avatar, before->avatar);

    // A client that claims a clean record or a ban does not set the VAC flag.
    rebound = bind(1, 1, 80, sampleSteamAssertion(), "夜行者二号");
    ASSERT_TRUE(rebound && *rebound);
    after = info();
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->vacBan) << "the VAC flag is never the client's word";
    EXPECT_EQ(after->csPlayHour, 80);
    EXPECT_EQ(after->steamName, "夜行者二号") << "a name looked up replaces the one on record";
}

TEST_F(SteamBindSampleBackendTest, AnAssertionMadeForAnotherSiteBindsNothing) {
    signInAsSample();
    std::optional<Result<CS2SteamBindInfo>> refused = bind(
        std::nullopt, std::nullopt, std::nullopt, sampleSteamAssertion("http://evil.example/steam/callback?state=S-1"));
    ASSERT_TRUE(refused);
    ASSERT_FALSE(*refused);
    EXPECT_NE(refused->error().errorDescription().find("授权不是为本应用签发的"), std::string::npos)
        << refused->error().errorDescription();
}

} // namespace
