/*
 * Checks push permission, the device token kept in a file, and the application's registration,
 * which ends at its delegate. The token cases compare what separate deviceToken() calls return,
 * with the file below the temporary home linking one call to the next. Permission and registration
 * answers are queued, so those cases call drain() to run the main queue before they look at the
 * outcome. The service and the application are shared objects that outlive a case, so the
 * registration case takes its registrar and delegate off again at the end.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/AtomicFile.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/PushService.h"
#include "platform/ui/system/Application.h"
#include "support/ManualClockTest.h"
#include "support/TempHome.h"

namespace {

using services::PushService;
using Token = std::vector<std::uint8_t>;

class PushServiceTests : public testsupport::ManualClockTest {
protected:
    // Lives as long as the case, so the token file lands below a temporary folder and not in the
    // user's own home.
    testsupport::TempHome home;
};

TEST_F(PushServiceTests, PermissionComesFromTheSettingOnTheMainQueue) {
    struct Case {
        const char* name;
        std::optional<bool> stored;
        bool granted;
    };
    const Case cases[] = {
        {"absent means allowed", std::nullopt, true},
        {"allowed", true, true},
        {"denied", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& defaults = core::UserDefaults::standard();
        // The key is removed, not just left alone, so "absent" holds even when an earlier case
        // stored a value.
        if (c.stored) defaults.setBool(PushService::notificationsAllowedKey, *c.stored);
        else defaults.removeObject(PushService::notificationsAllowedKey);
        // Empty until the callback runs, which keeps "no answer yet" apart from "denied".
        std::optional<bool> answer;
        PushService::shared().requestAuthorization(PushService::Alert | PushService::Badge | PushService::Sound,
                                                   [&](bool granted, const std::string& error) {
                                                       answer = granted;
                                                       EXPECT_TRUE(error.empty());
                                                   });
        EXPECT_FALSE(answer) << "the answer comes later, on the main queue";
        drain();
        // An empty optional equals neither true nor false, so a callback that did not run fails
        // here as well.
        EXPECT_EQ(answer, c.granted);
    }
}

TEST_F(PushServiceTests, TokenIsStableAndPrivate) {
    auto first = PushService::shared().deviceToken();
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first->size(), PushService::tokenSize);
    // A restart reads the same file and so hands out the same token.
    auto again = PushService::shared().deviceToken();
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *first);
    struct stat info {};
    ASSERT_EQ(::stat(PushService::tokenFile().c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: 0600 lets the owner read and
    // write and gives nobody else access.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(PushService::tokenFile().string().starts_with(home.path().string()));
}

TEST_F(PushServiceTests, EachInstallationHasItsOwnToken) {
    auto first = PushService::shared().deviceToken();
    // While this second home is in place, the service looks for its token file there, finds none
    // and makes another token.
    testsupport::TempHome other;
    auto second = PushService::shared().deviceToken();
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
}

TEST_F(PushServiceTests, DamagedTokenFileIsReplaced) {
    // write() gives a true value on failure, so ASSERT_FALSE means the five bytes are on disk.
    ASSERT_FALSE(core::AtomicFile::write(PushService::tokenFile(), "short", 0600));
    auto token = PushService::shared().deviceToken();
    ASSERT_TRUE(token);
    EXPECT_EQ(token->size(), PushService::tokenSize);
    // A second call returning the same bytes shows that the replacement was stored, not made up
    // for one answer.
    EXPECT_EQ(PushService::shared().deviceToken().value(), *token);
}

TEST_F(PushServiceTests, UnwritableFolderIsAnError) {
    // A plain file where the app-data folder should be: nothing can be stored below it.
    const std::filesystem::path folder = PushService::tokenFile().parent_path();
    // The directory has to go first, because a file cannot take the name of an existing directory.
    std::filesystem::remove_all(folder);
    ASSERT_FALSE(core::AtomicFile::write(folder, "in the way"));
    auto token = PushService::shared().deviceToken();
    ASSERT_FALSE(token);
    EXPECT_NE(token.error().find("device token"), std::string::npos);
    std::optional<bool> delivered;
    PushService::shared().registerDevice([&](auto result) { delivered = result.has_value(); });
    drain();
    EXPECT_EQ(delivered, false) << "registration reports the failure instead of an unstable token";
}

// The application's registration goes through the service and reaches the delegate on the main queue.
TEST_F(PushServiceTests, ApplicationRegistrationDeliversTheToken) {
    struct Recorder : ui::ApplicationDelegate {
        void didRegisterForRemoteNotifications(ui::Application&, const Token& token) override {
            tokens.push_back(token);
        }
        void didFailToRegisterForRemoteNotifications(ui::Application&, const std::string& error) override {
            errors.push_back(error);
        }
        std::vector<Token> tokens;
        std::vector<std::string> errors;
    };
    auto recorder = std::make_shared<Recorder>();
    ui::Application& app = ui::Application::shared();
    app.setDelegate(recorder);
    // install() has to come before the registration, since it gives the application the registrar
    // that the request goes through.
    PushService::install(app);
    app.registerForRemoteNotifications();
    EXPECT_TRUE(recorder->tokens.empty());
    drain();
    ASSERT_EQ(recorder->tokens.size(), 1u);
    EXPECT_EQ(recorder->tokens[0], PushService::shared().deviceToken().value());
    EXPECT_TRUE(recorder->errors.empty());
    EXPECT_TRUE(app.isRegisteredForRemoteNotifications());
    // The application is shared with other cases, so both hooks are taken off before the recorder
    // goes away.
    app.setPushRegistrar(nullptr);
    app.setDelegate({});
}

} // namespace
