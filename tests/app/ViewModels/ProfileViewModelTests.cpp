/*
 * Checks ProfileViewModel from local form checks through sign-in to loading and updating the
 * profile, with a loopback back end answering the requests. The fixture wires the model's
 * callbacks and the completion answers to one log, so a test compares what happened and in which
 * order. Sign-in and profile tests also look at the shared CacheService, because a reply may
 * change the stored token and user as well as the model. Each test prepares its reply before
 * calling the model, and clears the log before the next step it counts.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Services/CacheService.h"
#include "Services/Network/NetworkError.h"
#include "Services/NetworkService.h"
#include "ViewModels/ProfileViewModel.h"
#include "support/MockBackend.h"
#include "support/ScreenHarness.h"
#include "support/TempHome.h"

namespace {

using testsupport::MockReply;

// A view model whose callbacks write to one log, beside the loopback back end.
class ProfileViewModelTest : public ::testing::Test {
protected:
    // The injector is set before the harness is built, and the back end is asked for before the
    // model exists, so the base URL can reach NetworkService before the model sends anything.
    void SetUp() override {
        testsupport::ScreenHarness::setBaseURLInjector(
            [](const std::optional<std::string>& baseURL) { NetworkService::setBaseURLOverride(baseURL); });
        harness = std::make_unique<testsupport::ScreenHarness>();
        harness->backend();
        model = std::make_unique<ProfileViewModel>();
        model->onError = [this](const NetworkError& error) { log.push_back("error " + error.errorDescription()); };
        model->onLoading = [this](bool loading) { log.push_back(loading ? "loading" : "loaded"); };
        model->onSuccess = [this] { log.push_back("success"); };
        model->onUpdate = [this] { log.push_back("update"); };
    }

    testsupport::MockBackend& backend() { return harness->backend(); }
    // Shares the log with the callbacks, so the place of the answer among them can be checked. It
    // refers to the fixture and still works once the model is gone.
    std::function<void(bool)> recordAnswer() {
        return [this](bool answer) { log.push_back(answer ? "answer yes" : "answer no"); };
    }
    // Runs the loop until the log holds `count` lines (replies come over loopback), then drains.
    bool waitForLog(std::size_t count) {
        // The wait ends at `count` lines or more, and the drain then lets queued callbacks add
        // theirs, so a surplus line makes the exact comparison fail. The result is false if the
        // lines did not come in time.
        const bool done = harness->waitUntil([&] { return log.size() >= count; });
        harness->drain();
        return done;
    }

    // Members are destroyed in reverse order, so home, declared first, outlasts both the harness
    // and the model.
    testsupport::TempHome home;
    std::unique_ptr<testsupport::ScreenHarness> harness;
    std::unique_ptr<ProfileViewModel> model;
    std::vector<std::string> log;
};

} // namespace

TEST_F(ProfileViewModelTest, LocalChecksAnswerAfterOneSecondCountingCharacters) {
    // The call is stored as a function so that registration and real-name checks can share one
    // table and one timing check.
    struct Case {
        const char* name;
        std::function<void(ProfileViewModel&, std::function<void(bool)>)> call;
        bool answer;
    };
    const std::string chinese15 = "一二三四五六七八九十一二三四五";
    // The rows sit on both sides of the limits: a password of 5 characters is refused and one of 6
    // accepted, an ID of 14 refused and one of 15 accepted. Letters pass as an ID, and so do 30
    // characters, so neither digits nor a length of 18 is required. A real name of one space
    // passes; an empty one does not.
    const Case cases[] = {
        {"one-letter user, six-character password",
         [](ProfileViewModel& m, auto done) { m.registerUser("a", "123456", std::nullopt, std::nullopt, done); }, true},
        {"five-character password",
         [](ProfileViewModel& m, auto done) { m.registerUser("a", "12345", "13800000000", "a@b", done); }, false},
        {"empty user name", [](ProfileViewModel& m, auto done) { m.registerUser("", "123456789", {}, {}, done); },
         false},
        {"six Chinese characters",
         [](ProfileViewModel& m, auto done) { m.registerUser("名", "六个汉字密码", {}, {}, done); }, true},
        {"empty real name", [](ProfileViewModel& m, auto done) { m.verifyRealName("", "110101199003074518", done); },
         false},
        {"14-character ID", [](ProfileViewModel& m, auto done) { m.verifyRealName("张三", "11010119900307", done); },
         false},
        {"15-character ID", [](ProfileViewModel& m, auto done) { m.verifyRealName("张三", "110101900307451", done); },
         true},
        {"18 letters", [](ProfileViewModel& m, auto done) { m.verifyRealName("张三", "abcdefghijklmnopqr", done); },
         true},
        {"30 characters", [](ProfileViewModel& m, auto done) { m.verifyRealName("张三", std::string(30, 'x'), done); },
         true},
        {"15 Chinese characters",
         [chinese15](ProfileViewModel& m, auto done) { m.verifyRealName(" ", chinese15, done); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        c.call(*model, recordAnswer());
        // The answer must not come early: the log is still empty at 0.99 seconds and holds the
        // answer at 0.99 + 0.01 = 1.
        harness->advance(0.99);
        EXPECT_TRUE(log.empty());
        harness->advance(0.01);
        EXPECT_EQ(log, std::vector<std::string>{c.answer ? "answer yes" : "answer no"});
    }
    // Counted once after the loop, so it covers all the cases, the accepted ones included.
    EXPECT_EQ(backend().requestCount(), 0u) << "nothing is sent";
    EXPECT_FALSE(CacheService::shared().token());

    log.clear();
    // The model is destroyed while the answer is still pending. Unlike a sign-in, whose answer is
    // dropped with the model, this one is still delivered.
    model->verifyRealName("张三", "110101199003074518", recordAnswer());
    model.reset();
    harness->advance(1.0);
    EXPECT_EQ(log, std::vector<std::string>{"answer yes"}) << "the answer comes without the view model";
}

TEST_F(ProfileViewModelTest, SignInAnswersFirstThenReports) {
    // A leftover from another session. The reply below has a token but no refresh token, so the
    // sign-in has to remove this one and not merely skip storing.
    CacheService::shared().setRefreshToken("earlier-refresh");
    backend().on("POST", "/auth/login", MockReply::json({{"id", 3}, {"token", "access"}}));
    model->login("13800000000", "pw", recordAnswer());
    ASSERT_TRUE(waitForLog(3));
    EXPECT_EQ(log, (std::vector<std::string>{"answer yes", "success", "update"}));
    EXPECT_EQ(CacheService::shared().token(), "access");
    EXPECT_EQ(CacheService::shared().refreshToken(), std::nullopt) << "no refresh token of another session stays";
    ASSERT_TRUE(model->currentUser);
    EXPECT_EQ(model->currentUser->token, "access");
    ASSERT_TRUE(CacheService::shared().currentUser());
    EXPECT_EQ(CacheService::shared().currentUser()->id, 3);

    log.clear();
    // Empties the stored session so that the token check below shows whether the failed sign-in
    // stored anything. The model's own currentUser is separate and still has id 3 afterwards.
    CacheService::shared().clearUser();
    backend().on("POST", "/auth/login", MockReply::envelope(nullptr, 1001, "密码错误", 200));
    model->login("13800000000", "bad", recordAnswer());
    ASSERT_TRUE(waitForLog(2));
    EXPECT_EQ(log, (std::vector<std::string>{"answer no", "error 密码错误"}));
    EXPECT_FALSE(CacheService::shared().token());
    EXPECT_EQ(model->currentUser->id, 3) << "a failure keeps the last user";
}

TEST_F(ProfileViewModelTest, NothingHappensOnceTheViewModelIsGone) {
    auto signedIn = std::make_shared<testsupport::MockGate>();
    backend().on("POST", "/auth/login", MockReply::json({{"id", 3}, {"token", "access"}}).heldUntil(signedIn));
    model->login("u", "p", recordAnswer());
    // Resetting the model only makes sense once the reply is held at the back end; earlier, the
    // request might not have arrived yet.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    model.reset();
    signedIn->open();
    // Time is given for a late reply and for delayed callbacks before the log is checked, since an
    // empty log proves nothing if read too soon.
    ASSERT_TRUE(harness->waitUntilQuiet());
    harness->advance(1);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(CacheService::shared().token()) << "a reply for nobody stores nothing";
}

TEST_F(ProfileViewModelTest, LoadsReportThroughTheirCallbacks) {
    // The verified_at value is what the check of isVerified below relies on: the loaded profile is
    // written to the cache as well as to the model.
    backend().on("GET", "/user/profile", MockReply::envelope({{"id", 9}, {"verified_at", "2024-01-02 03:04:05"}}));
    model->loadUserProfile();
    ASSERT_TRUE(waitForLog(4));
    EXPECT_EQ(log, (std::vector<std::string>{"loading", "loaded", "success", "update"}));
    ASSERT_TRUE(CacheService::shared().currentUser());
    EXPECT_TRUE(CacheService::shared().isVerified()) << "the stored user follows the profile";

    log.clear();
    backend().on("GET", "/user/stats",
                 MockReply::json({{"post_count", 1},
                                  {"follower_count", 2},
                                  {"following_count", 3},
                                  {"total_points", 4},
                                  {"check_in_days", 5}}));
    model->loadUserStats();
    // One line is enough to wait for; the drain inside waitForLog brings in any others, so the
    // comparison also shows that neither "loading" nor "success" was logged.
    ASSERT_TRUE(waitForLog(1));
    EXPECT_EQ(log, std::vector<std::string>{"update"}) << "statistics never touch the loading flag";
    ASSERT_TRUE(model->userStats);
    EXPECT_EQ(model->userStats->checkInDays, 5);

    log.clear();
    backend().on("GET", "/user/profile", MockReply::envelope(nullptr, 500, "维护中", 200));
    model->loadUserProfile();
    ASSERT_TRUE(waitForLog(3));
    EXPECT_EQ(log, (std::vector<std::string>{"loading", "loaded", "error 维护中"}));
    // The failed load leaves the profile with id 9 from the first load in place.
    EXPECT_EQ(model->currentUser->id, 9);
}

TEST_F(ProfileViewModelTest, ProfileUpdateSendsOnlyWhatIsGiven) {
    backend().on("PUT", "/user/profile", MockReply::envelope(nullptr));
    // Without a completion there is no answer line, so the four lines are the callbacks alone.
    // Fields given as nullopt are left out of the body, which makes it {} and not an object of
    // nulls.
    model->updateProfile(std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(waitForLog(4));
    EXPECT_EQ(log, (std::vector<std::string>{"loading", "loaded", "success", "update"}));
    ASSERT_EQ(backend().requests("PUT", "/user/profile").size(), 1u);
    EXPECT_EQ(backend().requests("PUT", "/user/profile")[0].json(), nlohmann::json::object());

    log.clear();
    // Drops the first update from the record, so that index 0 below is the second one.
    backend().clearRequests();
    backend().on("PUT", "/user/profile", MockReply::envelope(nullptr, 40001, "昵称已存在", 400));
    model->updateProfile("Kai", std::nullopt, "https://cdn/a.png", recordAnswer());
    ASSERT_TRUE(waitForLog(4));
    EXPECT_EQ(log, (std::vector<std::string>{"loading", "answer no", "loaded", "error 昵称已存在"}))
        << "the completion runs with the reply, the callbacks a turn later";
    // The middle argument was nullopt and has no key in the body; the two given values are sent as
    // they are.
    EXPECT_EQ(backend().requests()[0].json(), (nlohmann::json{{"nickname", "Kai"}, {"avatar", "https://cdn/a.png"}}));
    EXPECT_FALSE(CacheService::shared().currentUser()) << "an update leaves the stored user alone";
}
