/*
 * Stores session data through the cache and keychain services inside a temporary home, then checks
 * what can be read back and which files hold it. One test fills each kind of session state and
 * expects sign-out to clear it all, including what start-up consults. The other searches the files
 * on disk for the secrets themselves, so it does not depend on how the services name or lay out
 * their storage.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Models/UserModels.h"
#include "Navigation/RootRouter.h"
#include "Services/CacheService.h"
#include "Services/KeychainService.h"
#include "platform/core/Base64.h"
#include "platform/core/UserDefaults.h"
#include "support/TempHome.h"

namespace {

class SessionStoreTest : public ::testing::Test {
protected:
    // Every file under the test home whose bytes hold `needle`.
    std::vector<std::filesystem::path> filesHolding(const std::string& needle) const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
            if (!entry.is_regular_file()) continue;
            // Opened as binary and read whole, so a match is found in files that are not text as
            // well.
            std::ifstream file(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << file.rdbuf();
            if (bytes.str().find(needle) != std::string::npos) found.push_back(entry.path());
        }
        return found;
    }

    testsupport::TempHome home;
};

} // namespace

TEST_F(SessionStoreTest, RoundTripAndSignOut) {
    CacheService& session = CacheService::shared();
    UserItem user(42, std::string("玩家"), std::nullopt);
    user.verifiedAt = core::Date{1'700'000'000};
    session.setToken("access");
    session.setRefreshToken("refresh");
    session.setCurrentUser(user);
    session.saveText(R"({"page":1})", "feed");
    // The test sets the flag itself, so that clearAll() has something to remove and the check
    // after it means something.
    core::UserDefaults::standard().setBool(CacheService::signedInFlagKey, true);

    EXPECT_EQ(session.token(), std::optional<std::string>("access"));
    EXPECT_EQ(session.refreshToken(), std::optional<std::string>("refresh"));
    ASSERT_TRUE(session.currentUser());
    EXPECT_EQ(session.currentUser()->id, 42);
    EXPECT_TRUE(session.isLoggedIn());
    EXPECT_TRUE(session.isVerified());

    session.clearAll();
    EXPECT_FALSE(session.token());
    EXPECT_FALSE(session.refreshToken());
    EXPECT_FALSE(session.currentUser());
    EXPECT_FALSE(session.loadText("feed"));
    EXPECT_FALSE(core::UserDefaults::standard().boolValue(CacheService::signedInFlagKey));
    EXPECT_FALSE(RootRouter::isSignedIn()) << "nothing left that start-up reads as signed in";
}

TEST_F(SessionStoreTest, SecretsOfBothAccessorsStayInThePrivateKeychainFile) {
    CacheService::shared().setToken("session-access-secret");
    KeychainService::shared().setToken("chat-access-secret");
    KeychainService::shared().setToken("chat-access-secret-2"); // a write over an existing item
    KeychainService::shared().setRefreshToken("chat-refresh-secret");
    EXPECT_EQ(KeychainService::shared().token(), std::optional<std::string>("chat-access-secret-2"));

    for (const char* secret : {"session-access-secret", "chat-access-secret-2", "chat-refresh-secret"}) {
        SCOPED_TRACE(secret);
        std::vector<std::filesystem::path> files = filesHolding(secret);
        // The secret may be stored as it is or in Base64, so both forms are searched. The hits are
        // added together, and exactly one is allowed across the two searches.
        for (const auto& file : filesHolding(core::Base64::encode(secret))) files.push_back(file);
        ASSERT_EQ(files.size(), 1u) << "one keychain file, and nowhere else";
        struct stat info {};
        ASSERT_EQ(::stat(files[0].c_str(), &info), 0);
        // The mask keeps the permission bits of group and others: mode 0600 leaves 0, while 0644
        // leaves 044 and fails.
        EXPECT_EQ(info.st_mode & 077, 0u) << files[0] << " is readable by others";
        EXPECT_NE(files[0], core::UserDefaults::standard().filePath());
    }
}
