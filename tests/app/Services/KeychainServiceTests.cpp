/*
 * Checks how KeychainService stores tokens and the current user, and where its items stand beside
 * those of CacheService. Both services are reached through shared(), so a test sees whatever was
 * written before it through either one. One test covers overwriting, the other the separate
 * accounts and the wide reach of clearAll.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Constants/AppConstants.h"
#include "Models/UserModels.h"
#include "Services/CacheService.h"
#include "Services/KeychainService.h"
#include "platform/core/Keychain.h"
#include "support/TempHome.h"

namespace {

class KeychainServiceTest : public ::testing::Test {
protected:
    KeychainService& keychain() { return KeychainService::shared(); }
    // gtest builds a new fixture for each test, so each one gets a TempHome of its own.
    testsupport::TempHome home;
};

} // namespace

TEST_F(KeychainServiceTest, WritesReplaceExistingItems) {
    // The setters' failures are looked for on the console, so all six writes happen while stdout
    // is captured.
    testing::internal::CaptureStdout();
    keychain().setToken("one");
    keychain().setToken("two");
    keychain().setRefreshToken("r1");
    keychain().setRefreshToken("r2");
    keychain().setCurrentUser(UserItem(9, std::string("甲"), std::nullopt));
    keychain().setCurrentUser(UserItem(10, std::string("乙"), std::nullopt));
    const std::string console = testing::internal::GetCapturedStdout();

    EXPECT_EQ(console.find("Keychain save failed"), std::string::npos) << console;
    EXPECT_EQ(keychain().token(), std::optional<std::string>("two"));
    EXPECT_EQ(keychain().refreshToken(), std::optional<std::string>("r2"));
    // Ends the test before an empty optional is dereferenced.
    ASSERT_TRUE(keychain().currentUser());
    EXPECT_EQ(keychain().currentUser()->id, 10);

    // Reads the item below the service, by service name and account "user", to check the stored
    // form itself.
    core::KeychainQuery userItem{KeychainService::serviceName, std::string("user"), {}, {}};
    auto stored = core::Keychain::shared().copyMatching(userItem);
    ASSERT_TRUE(stored);
    EXPECT_EQ(nlohmann::json::parse(*stored)["id"], 10) << "the user is kept as its JSON bytes";
}

TEST_F(KeychainServiceTest, AccountsAreSeparateFromTheSessionStore) {
    CacheService::shared().setToken("session");
    CacheService::shared().setCurrentUser(UserItem(1, std::string("a"), std::nullopt));
    EXPECT_FALSE(keychain().token());
    EXPECT_FALSE(keychain().currentUser()) << "the session store's user is Base64 under another account";

    keychain().setToken("chat");
    // Setting std::nullopt removes the chat token only; the session token has to survive it.
    keychain().setToken(std::nullopt);
    EXPECT_FALSE(keychain().token());
    EXPECT_EQ(CacheService::shared().token(), std::optional<std::string>("session"));

    keychain().setToken("chat");
    keychain().clearAll();
    EXPECT_FALSE(keychain().token());
    EXPECT_FALSE(CacheService::shared().isLoggedIn()) << "clearAll empties the whole service";
    EXPECT_FALSE(CacheService::shared().currentUser());
}
