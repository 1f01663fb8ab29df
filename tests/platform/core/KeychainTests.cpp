/*
 * Checks a keychain kept in a JSON file: its status codes, how queries match items, and how the
 * file is protected and recovered. Items are identified by service and account. Most tests use a
 * store of their own in a scratch folder; the last one goes through the shared instance, whose
 * file follows ORV_HOME. Several tests change or inspect the file directly between calls, which
 * works because the store takes the state on disk into account on the next call.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "platform/core/Keychain.h"
#include "support/TempHome.h"

using core::Keychain;
using core::KeychainQuery;
using core::KeychainStatus;

namespace {

mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

// The members are initialised in the order they are declared: the scratch folder first, then the
// path inside it, then the store on that path. Changing the order would use a member before it
// exists.
class KeychainTest : public ::testing::Test {
protected:
    testsupport::TempHome home;
    std::filesystem::path file = home.path() / "keychain.json";
    std::unique_ptr<Keychain> keychain = Keychain::withFile(file);

    static KeychainQuery item(std::string account, std::string value) {
        return {"svc", std::move(account), std::move(value), core::KeychainAccessibility::unspecified};
    }
    // Without an account the query matches every account of the service.
    static KeychainQuery query(std::optional<std::string> account) { return {"svc", std::move(account), {}, {}}; }
};

TEST_F(KeychainTest, AddCopyUpdateDeleteWithThePlatformStatuses) {
    EXPECT_EQ(keychain->copyMatching(query("token")).error(), KeychainStatus::itemNotFound);
    EXPECT_EQ(keychain->update(query("token"), "x"), KeychainStatus::itemNotFound);
    EXPECT_EQ(keychain->deleteItems(query("token")), KeychainStatus::itemNotFound);

    EXPECT_EQ(keychain->add(item("token", "abc")), KeychainStatus::success);
    // A second add is refused and leaves the first value in place, as the next read shows;
    // changing a value takes update, or a delete followed by an add.
    EXPECT_EQ(keychain->add(item("token", "other")), KeychainStatus::duplicateItem);
    EXPECT_EQ(keychain->copyMatching(query("token")).value(), "abc");

    EXPECT_EQ(keychain->update(query("token"), "def"), KeychainStatus::success);
    EXPECT_EQ(keychain->copyMatching(query("token")).value(), "def");

    EXPECT_EQ(keychain->deleteItems(query("token")), KeychainStatus::success);
    EXPECT_EQ(keychain->copyMatching(query("token")).error(), KeychainStatus::itemNotFound);
    EXPECT_EQ(core::statusCode(KeychainStatus::itemNotFound), -25300);
    EXPECT_EQ(core::statusCode(KeychainStatus::duplicateItem), -25299);
}

TEST_F(KeychainTest, ParamErrorsForAQueryWithoutServiceOrAnItemWithoutValue) {
    EXPECT_EQ(keychain->add({"", "a", "v", {}}), KeychainStatus::param);
    // A value that is not there is an error, while an empty string is a valid value, as the next
    // test shows.
    EXPECT_EQ(keychain->add({"svc", "a", std::nullopt, {}}), KeychainStatus::param);
    EXPECT_EQ(keychain->copyMatching({"", "a", {}, {}}).error(), KeychainStatus::param);
    EXPECT_EQ(keychain->deleteItems({}), KeychainStatus::param);
}

TEST_F(KeychainTest, ValuesAreBytesAndEmptyValuesArePresent) {
    // The length is given because the text starts with a NUL. The byte 0xff is not valid UTF-8, so
    // the store cannot simply put such a value into a JSON string as it is.
    const std::string bytes("\0\xff\x01 ok", 6);
    ASSERT_EQ(keychain->add(item("bin", bytes)), KeychainStatus::success);
    ASSERT_EQ(keychain->add(item("empty", "")), KeychainStatus::success);
    EXPECT_EQ(keychain->copyMatching(query("bin")).value(), bytes);
    EXPECT_EQ(keychain->copyMatching(query("empty")).value(), "");
}

TEST_F(KeychainTest, DeleteByServiceRemovesEveryAccountButNoOtherService) {
    keychain->add(item("token", "1"));
    keychain->add(item("user", "2"));
    // Uses the same account name under another service, so a delete that matched on the account
    // alone would be noticed.
    keychain->add({"other", "token", "3", {}});
    EXPECT_EQ(keychain->deleteItems(query(std::nullopt)), KeychainStatus::success);
    EXPECT_EQ(keychain->copyMatching(query("token")).error(), KeychainStatus::itemNotFound);
    EXPECT_EQ(keychain->copyMatching(query("user")).error(), KeychainStatus::itemNotFound);
    EXPECT_EQ(keychain->copyMatching({"other", "token", {}, {}}).value(), "3");
}

TEST_F(KeychainTest, ADeleteGivenTheWholeItemMatchesOnServiceAndAccountOnly) {
    // Delete-then-add with the full item must replace a stored value, whatever it was.
    keychain->add({"svc", "token", "old", core::KeychainAccessibility::unspecified});
    // Differs from the stored item in both value and accessibility. If the delete compared those
    // too, it would find nothing and the add would then fail as a duplicate.
    const KeychainQuery fresh{"svc", "token", "new", core::KeychainAccessibility::afterFirstUnlockThisDeviceOnly};
    EXPECT_EQ(keychain->deleteItems(fresh), KeychainStatus::success);
    EXPECT_EQ(keychain->add(fresh), KeychainStatus::success);
    EXPECT_EQ(keychain->copyMatching(query("token")).value(), "new");
}

TEST_F(KeychainTest, TheStoreIsOwnerOnlyEvenUnderAPermissiveUmask) {
    // With a mask of 0 a file created with default modes would be open to everyone. The add
    // creates the store and the update rewrites it, so both ways of writing are covered.
    const mode_t previous = ::umask(0);
    keychain->add(item("token", "secret"));
    keychain->update(query("token"), "secret2");
    ::umask(previous);
    EXPECT_EQ(modeOf(file), 0600u);
    // Any other entry in the folder fails the test, so a file used while writing has to be gone
    // when the call returns.
    for (const auto& entry : std::filesystem::directory_iterator(home.path())) {
        EXPECT_EQ(entry.path(), file) << "no temporary file is left behind";
    }
}

TEST_F(KeychainTest, AWidelyReadableStoreIsNarrowedBeforeUse) {
    keychain->add(item("token", "secret"));
    ::chmod(file.c_str(), 0644);
    // The value stays readable; the read itself brings the mode back from 0644 to 0600.
    EXPECT_EQ(keychain->copyMatching(query("token")).value(), "secret");
    EXPECT_EQ(modeOf(file), 0600u);
}

TEST_F(KeychainTest, ADamagedStoreIsMovedAsideAndStartsEmpty) {
    keychain->add(item("token", "secret"));
    {
        // The inner block closes the stream, so the damaged text is on disk before the store reads
        // it.
        std::ofstream out(file, std::ios::trunc);
        out << "{ not json";
    }
    EXPECT_EQ(keychain->copyMatching(query("token")).error(), KeychainStatus::itemNotFound);
    // The damaged file is kept under a new name, so its content is not lost when the next add
    // writes a new store.
    EXPECT_TRUE(std::filesystem::exists(file.string() + ".corrupt"));
    EXPECT_EQ(keychain->add(item("token", "again")), KeychainStatus::success);
    EXPECT_EQ(keychain->copyMatching(query("token")).value(), "again");
}

TEST_F(KeychainTest, SharedUsesTheFileStoreUnderOrvHome) {
    Keychain& shared = Keychain::shared();
    ASSERT_EQ(shared.add({"svc", "a", "1", {}}), KeychainStatus::success);
    const auto storeFile = home.path() / "data" / "keychain.json";
    EXPECT_EQ(modeOf(storeFile), 0600u);
    // A separate store opened on the same file finds the item, so it was written to disk and not
    // just kept in memory.
    EXPECT_EQ(Keychain::withFile(storeFile)->copyMatching(query("a")).value(), "1");
    // Moves ORV_HOME to an empty folder. The same shared instance now finds nothing, so it has to
    // work out its path on use and must not hold on to items from the former file.
    testsupport::TempHome other;
    EXPECT_EQ(shared.copyMatching(query("a")).error(), KeychainStatus::itemNotFound);
}

} // namespace
