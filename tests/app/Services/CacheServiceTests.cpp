/*
 * Drives the process-wide CacheService and checks what it leaves in the keychain, in UserDefaults
 * and in its cache folder. The fixture owns a temporary home and clears the session before each
 * test, because the store is one shared object that outlives any single test. Session tests write
 * tokens and a user, then read them back through the store or straight from the keychain. File
 * tests save notes under a key through a reader and writer pair and look at the folder on disk.
 * The last test follows the session's number and its change notification through a table of
 * operations.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "Constants/AppConstants.h"
#include "Models/UserModels.h"
#include "Services/CacheService.h"
#include "platform/core/Base64.h"
#include "platform/core/Keychain.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "support/TempHome.h"

namespace {

struct Note {
    int64_t id = 0;
    std::string text;
};

// The results of the two required calls are not looked at here; finish turns the reader's state
// into the Decoded value. A missing field or one of the wrong type, such as an id of "x",
// therefore surfaces as a failed decode and load gives nothing.
Decoded<Note> readNote(JsonObjectReader& r) {
    Note note;
    r.required("id", note.id);
    r.required("text", note.text);
    return r.finish(std::move(note));
}

// The keys must stay the same as those readNote requires, or each round trip in the file tests
// would come back absent.
void writeNote(JsonObjectWriter& w, const Note& note) {
    w.always("id", note.id);
    w.always("text", note.text);
}

class CacheServiceTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, and its members exist before SetUp runs, so
    // the temporary home is already there when the shared store is cleared. Without the clearing,
    // a token from an earlier test could still count as signed in.
    void SetUp() override { CacheService::shared().clearUser(); }

    CacheService& store() { return CacheService::shared(); }

    // Gives equal values on each call, so a test can store one copy and compare the result with
    // another. The phone is left unset on purpose of the JSON test, which expects its key to be
    // missing.
    static UserItem verifiedUser() {
        UserItem user(42, std::string("小明"), std::string("https://cdn.example/a.png"));
        user.realName = "王小明";
        user.verifiedAt = core::Date::fromTimeIntervalSinceReferenceDate(700000000.0);
        user.vipLevel = 3;
        return user;
    }

    // Reads each regular file under the home as raw bytes and looks for the needle anywhere inside
    // it. Binary mode keeps the bytes unchanged, so the search also works on files that are not
    // text.
    std::vector<std::filesystem::path> filesHolding(const std::string& needle) const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream contents;
            contents << in.rdbuf();
            if (contents.str().find(needle) != std::string::npos) found.push_back(entry.path());
        }
        return found;
    }

    testsupport::TempHome home;
};

} // namespace

TEST_F(CacheServiceTest, SessionRoundTripAndSignOut) {
    EXPECT_FALSE(store().isLoggedIn());
    store().setToken("access-1");
    store().setToken("access-2"); // the second write updates the item in place
    store().setRefreshToken("refresh-1");
    store().setCurrentUser(verifiedUser());

    EXPECT_EQ(store().token(), std::optional<std::string>("access-2"));
    EXPECT_EQ(store().refreshToken(), std::optional<std::string>("refresh-1"));
    EXPECT_TRUE(store().isLoggedIn());
    EXPECT_TRUE(store().isVerified());
    std::optional<UserItem> user = store().currentUser();
    // Stops the test here if the user is absent, since the lines below dereference the optional.
    ASSERT_TRUE(user);
    EXPECT_EQ(user->id, 42);
    EXPECT_EQ(user->realName, std::optional<std::string>("王小明"));
    // Compares with a freshly built user, so the date must survive the trip to JSON and back
    // without losing precision.
    EXPECT_EQ(user->verifiedAt, verifiedUser().verifiedAt);

    store().clearUser();
    EXPECT_FALSE(store().token());
    EXPECT_FALSE(store().refreshToken());
    EXPECT_FALSE(store().currentUser());
    EXPECT_FALSE(store().isLoggedIn());
    store().clearUser(); // nothing left to delete: no effect, no error
}

TEST_F(CacheServiceTest, StoredUserIsBase64OfThePlainJson) {
    store().setCurrentUser(verifiedUser());
    // Names the item by service and account key. The third member is the value, which a lookup
    // leaves empty and the add in the damaged items test fills in.
    core::KeychainQuery query{CacheService::keychainServiceName, std::string(AppConstants::userKey), {}, {}};
    auto stored = core::Keychain::shared().copyMatching(query);
    ASSERT_TRUE(stored);
    std::optional<std::string> json = core::Base64::decode(*stored);
    ASSERT_TRUE(json);
    const nlohmann::json object = nlohmann::json::parse(*json);
    EXPECT_EQ(object["id"], 42);
    EXPECT_EQ(object["real_name"], "王小明");
    EXPECT_EQ(object["verified_at"], 700000000.0);
    EXPECT_FALSE(object.contains("phone")) << "absent fields are left out";
}

TEST_F(CacheServiceTest, FlagsAndDamagedItems) {
    // An empty token can be stored, so being signed in has to depend on the text and not just on
    // the item being there.
    store().setToken("");
    EXPECT_FALSE(store().isLoggedIn()) << "an empty token is no session";

    // Removes the token item altogether, so the checks below run with a user but no token, and the
    // later add meets no existing token.
    store().setToken(std::nullopt);
    UserItem unverified(5, std::string("n"), std::nullopt);
    store().setCurrentUser(unverified);
    EXPECT_FALSE(store().isVerified());
    store().setCurrentUser(verifiedUser());
    EXPECT_TRUE(store().isVerified()) << "verification needs no token";
    EXPECT_FALSE(store().isLoggedIn());

    core::KeychainQuery query{CacheService::keychainServiceName, std::string(AppConstants::userKey), {}, {}};
    // The update can succeed only because setCurrentUser has already created the item. The text
    // fails at the first decoding step, Base64, and the user then reads as absent instead of
    // raising an error.
    ASSERT_EQ(core::Keychain::shared().update(query, "not base64!\n"), core::KeychainStatus::success);
    EXPECT_FALSE(store().currentUser());
    EXPECT_FALSE(store().isVerified());

    // Gets one stage further than the case above: the Base64 and the JSON are both valid, but the
    // record has no id, so no user comes out of it.
    ASSERT_EQ(core::Keychain::shared().update(query, core::Base64::encode(R"({"nickname":"no id"})")),
              core::KeychainStatus::success);
    EXPECT_FALSE(store().currentUser());

    // The byte C3 opens a two-byte UTF-8 sequence and must be followed by a byte from 80 to BF; 28
    // is outside that range, so the pair is not valid text.
    core::KeychainQuery tokenQuery{
        CacheService::keychainServiceName, std::string(AppConstants::tokenKey), std::string("\xC3\x28"), {}};
    core::Keychain::shared().add(tokenQuery);
    EXPECT_FALSE(store().token()) << "bytes that are not UTF-8 read as absent";
}

TEST_F(CacheServiceTest, SecretsAreOnlyInAPrivateKeychainFile) {
    store().setToken("secret-access-token");
    store().setRefreshToken("secret-refresh-token");
    // Puts a file in the cache folder too, so the folder is in use while the search for the
    // secrets runs.
    store().save(Note{1, "cached"}, writeNote, "notes");

    // The file keychain keeps values as Base64; look for either form.
    for (const char* secret : {"secret-access-token", "secret-refresh-token"}) {
        auto files = filesHolding(secret);
        for (const auto& file : filesHolding(core::Base64::encode(secret))) files.push_back(file);
        // Without this the loop below would pass without checking anything when no file was found.
        ASSERT_FALSE(files.empty()) << "the file keychain holds the session in this test home";
        for (const auto& file : files) {
            struct stat info {};
            ASSERT_EQ(::stat(file.c_str(), &info), 0);
            // The mask 077 keeps the group and other bits: mode 0600 leaves 0, while 0644 would
            // leave 044 and fail.
            EXPECT_EQ(info.st_mode & 077, 0u) << file << " is readable by others";
            EXPECT_FALSE(file.string().starts_with(store().cacheDirectory().string())) << file;
        }
    }
}

TEST_F(CacheServiceTest, UnusableStoredTokensMeanSignedOut) {
    // accessTokenIsBad picks which getter is called first, because it is the reading of the bad
    // token that ends the session.
    struct Case {
        const char* name;
        std::string token;
        std::string refreshToken;
        bool accessTokenIsBad;
    };
    // The NUL case passes its length, 6, since a string built from the bare literal would stop at
    // "to". The last case is exactly one character over the limit, so it also pins where the limit
    // lies.
    const Case cases[] = {
        {"CR LF in the access token", "abc\r\nX-Evil: 1", "refresh", true},
        {"line feed in the refresh token", "token", "ref\nresh", false},
        {"space", "two words", "refresh", true},
        {"NUL", std::string("to\0ken", 6), "refresh", true},
        {"not ASCII", "令牌", "refresh", true},
        {"too long", "token", std::string(CacheService::maxTokenLength + 1, 'a'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // As an earlier version stored them, without any check.
        store().setToken(c.token);
        store().setRefreshToken(c.refreshToken);
        store().setCurrentUser(verifiedUser());
        // Set by hand so that the check at the end of the pass has a true value to see turned off.
        core::UserDefaults::standard().setBool(CacheService::signedInFlagKey, true);

        // Reads the bad token first. In the line feed case the access token "token" is fine by
        // itself, yet it must be gone afterwards, because reading the refresh token has dropped
        // the whole session.
        if (c.accessTokenIsBad) EXPECT_FALSE(store().isLoggedIn());
        else EXPECT_FALSE(store().refreshToken());
        EXPECT_FALSE(store().token()) << "the whole session goes";
        EXPECT_FALSE(store().refreshToken());
        EXPECT_FALSE(store().currentUser());
        EXPECT_FALSE(core::UserDefaults::standard().boolValue(CacheService::signedInFlagKey));
    }

    // An empty token still reads as a present, empty text, but signs no one in.
    store().setToken(std::string());
    EXPECT_EQ(store().token(), std::optional<std::string>(""));
    EXPECT_FALSE(store().isLoggedIn());
}

TEST_F(CacheServiceTest, SessionTokensAreCheckedAndWrittenTogether) {
    // Contains dots, hyphen, underscore, tilde, plus, slash and equals signs, so a check that
    // became too strict for such tokens would fail here.
    const std::string jwtLike = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOjF9.c2lnbmF0dXJl-_~+/=";
    ASSERT_TRUE(store().setSession(jwtLike, std::string("r1")));
    EXPECT_EQ(store().token(), jwtLike);
    EXPECT_EQ(store().refreshToken(), std::optional<std::string>("r1"));

    // Refused: nothing changes.
    EXPECT_FALSE(store().setSession("new\r\n", std::string("r2")));
    // The access token is acceptable here and only the refresh token has a space. Both must be
    // checked before either is written, or "new" would replace the stored token.
    EXPECT_FALSE(store().setSession("new", std::string("r 2")));
    // setSession refuses an empty access token, although setToken stores one.
    EXPECT_FALSE(store().setSession("", std::string("r2")));
    EXPECT_EQ(store().token(), jwtLike);
    EXPECT_EQ(store().refreshToken(), std::optional<std::string>("r1"));

    // A session without a refresh token leaves none of the previous one behind.
    ASSERT_TRUE(store().setSession("t2", std::nullopt));
    EXPECT_EQ(store().token(), std::optional<std::string>("t2"));
    EXPECT_FALSE(store().refreshToken());
    // Puts a refresh token in place first, so the next call has something to remove.
    ASSERT_TRUE(store().setSession("t3", std::string("r3")));
    ASSERT_TRUE(store().setSession("t4", std::string()));
    EXPECT_FALSE(store().refreshToken()) << "an empty refresh token is none";
}

TEST_F(CacheServiceTest, FileCacheByKey) {
    EXPECT_FALSE(store().load("never", readNote));
    store().save(Note{1, "first"}, writeNote, "feed");
    // Saving under a key already in use replaces the note, so the load below must give id 2.
    store().save(Note{2, "second"}, writeNote, "feed");
    std::optional<Note> note = store().load("feed", readNote);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->id, 2);
    EXPECT_EQ(note->text, "second");

    store().saveText(R"({"id":"x"})", "other");
    EXPECT_FALSE(store().load("other", readNote)) << "JSON of another shape gives absent";
    store().saveText("not json", "broken");
    // No reader is involved here, so it is the text itself, not its shape, that makes the result
    // absent.
    EXPECT_FALSE(store().loadText("broken"));

    store().remove("feed");
    EXPECT_FALSE(store().load("feed", readNote));
    store().remove("feed");
}

TEST_F(CacheServiceTest, TheCacheFolderAndItsFilesAreTheUsersAlone) {
    // With this mask, default creation modes would give 0755 for a folder and 0644 for a file, so
    // the 0700 and 0600 below must come from the store. The mask belongs to the whole process, so
    // it is put back before the first assertion that could leave the test early.
    const mode_t previous = ::umask(022);
    // The folder has to be created anew under the mask set above; an existing one would keep its
    // old mode. clearAll then recreates it.
    std::filesystem::remove_all(store().cacheDirectory());
    store().clearAll();
    store().saveText(R"({"a":1})", "feed");
    ::umask(previous);
    struct stat info {};
    ASSERT_EQ(::stat(store().cacheDirectory().c_str(), &info), 0);
    // The mask 0777 drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((store().cacheDirectory() / "feed").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(CacheServiceTest, KeysCannotReachOutsideTheCacheFolder) {
    const std::filesystem::path outside = home.path() / "escaped";
    struct Case {
        const char* key;
    };
    // The keys cover climbing out, the folder itself ("." and the empty key), a subfolder and an
    // absolute path. Joining an absolute path with std::filesystem discards the folder in front of
    // it, so "/tmp/escaped" would otherwise be used as it stands.
    const Case cases[] = {{"../escaped"}, {"../../escaped"}, {".."}, {"."}, {""}, {"a/b"}, {"/tmp/escaped"}};
    store().save(Note{1, "x"}, writeNote, "kept");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        store().save(Note{1, "x"}, writeNote, c.key);
        EXPECT_FALSE(store().load(c.key, readNote));
        // Removal needs the same check as saving: with ".." it would act on the parent of the
        // cache folder.
        store().remove(c.key);
    }
    EXPECT_FALSE(std::filesystem::exists(outside));
    // This is where "../escaped" would land, one level above the cache folder.
    EXPECT_FALSE(std::filesystem::exists(store().cacheDirectory().parent_path() / "escaped"));
    EXPECT_TRUE(std::filesystem::exists(store().cacheDirectory())) << "the folder survives a '..' removal";

    // Only keys that work as path steps are refused; two dots within a name are ordinary
    // characters.
    store().save(Note{1, "dots inside are fine"}, writeNote, "a..b");
    EXPECT_TRUE(store().load("a..b", readNote));
}

TEST_F(CacheServiceTest, ClearAllEmptiesTheFolderAndSignsOut) {
    store().setToken("t");
    store().setCurrentUser(verifiedUser());
    store().save(Note{1, "x"}, writeNote, "feed");
    store().clearAll();
    EXPECT_FALSE(store().load("feed", readNote));
    EXPECT_FALSE(store().isLoggedIn());
    EXPECT_FALSE(store().currentUser());
    EXPECT_TRUE(std::filesystem::is_directory(store().cacheDirectory()));

    std::filesystem::remove_all(store().cacheDirectory());
    store().clearAll(); // already gone: recreated, no error
    EXPECT_TRUE(std::filesystem::is_directory(store().cacheDirectory()));
}

// The session's number moves on when a session begins or ends, and only then (a renewal keeps it);
// the renewal's writes act only for the session they name; whoever follows the session hears each
// change once.
TEST_F(CacheServiceTest, TheSessionsNumberMovesOnOnlyWhenASessionBeginsOrEnds) {
    // Signs in before the observer is added, so this change is not counted.
    store().setSession("a-token", std::string("a-refresh"));
    // The handler holds its own share of the counter, so the counter lives as long as the handler
    // does.
    auto heard = std::make_shared<int>(0);
    const auto observation = core::NotificationCenter::defaultCenter().addObserver(
        CacheService::sessionChangedNotification, nullptr, [heard](const core::Notification&) { ++*heard; });
    struct Case {
        const char* name;
        // Runs the operation on the store, given the number of the session before it; says whether
        // it reported success, where it reports anything.
        std::function<bool(CacheService&, CacheService::SessionGeneration)> run;
        // Stands for two things at once: the number differs afterwards, and exactly one
        // notification was heard.
        bool movesOn;
        bool succeeds;
        std::optional<std::string> tokenAfter;
    };
    // Cases using now - 1 name a session that is no longer current and must change nothing.
    // Clearing the tokens of the current session keeps its number, so clearUserOf can still end
    // that session later.
    const std::vector<Case> cases = {
        {"reading the session", [](auto& s, auto) { return s.session().token.has_value(); }, false, true, "a-token"},
        {"storing the user",
         [](auto& s, auto) {
             s.setCurrentUser(UserItem(1, std::string("甲"), std::nullopt));
             return true;
         },
         false, true, "a-token"},
        {"a renewal of the session in hand", [](auto& s, auto now) { return s.renewTokens(now, "a2", std::nullopt); },
         false, true, "a2"},
        {"a renewal of an earlier session",
         [](auto& s, auto now) { return s.renewTokens(now - 1, "x", std::string("y")); }, false, false, "a-token"},
        {"its tokens cleared for an earlier session", [](auto& s, auto now) { return s.clearTokensOf(now - 1); }, false,
         false, "a-token"},
        {"its tokens cleared for the session in hand", [](auto& s, auto now) { return s.clearTokensOf(now); }, false,
         true, std::nullopt},
        {"signed out for an earlier session", [](auto& s, auto now) { return s.clearUserOf(now - 1); }, false, false,
         "a-token"},
        {"signed out for the session in hand", [](auto& s, auto now) { return s.clearUserOf(now); }, true, true,
         std::nullopt},
        {"signed out once its tokens were cleared",
         [](auto& s, auto now) {
             // Leaves neither user nor tokens stored, yet the session still counts as open:
             // clearUserOf must move the number on, and only once.
             s.setCurrentUser(std::nullopt);
             return s.clearTokensOf(now) && s.clearUserOf(now);
         },
         true, true, std::nullopt},
        {"a sign-in", [](auto& s, auto) { return s.setSession("b-token", std::string("b-refresh")); }, true, true,
         "b-token"},
        {"a sign-in with a token that cannot be sent",
         [](auto& s, auto) { return s.setSession("b\r\n", std::nullopt); }, false, false, "a-token"},
        {"a token written",
         [](auto& s, auto) {
             s.setToken("c-token");
             return true;
         },
         true, true, "c-token"},
        {"a refresh token written",
         [](auto& s, auto) {
             s.setRefreshToken("c-refresh");
             return true;
         },
         true, true, "a-token"},
        {"a sign-out",
         [](auto& s, auto) {
             s.clearUser();
             return true;
         },
         true, true, std::nullopt},
        {"a sign-out with the cache",
         [](auto& s, auto) {
             s.clearAll();
             return true;
         },
         true, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().setSession("a-token", std::string("a-refresh"));
        // Read after the sign-in above, which may itself move the number on and notify; the
        // counter is reset for the same reason.
        const CacheService::SessionGeneration before = store().sessionGeneration();
        *heard = 0;
        // The count is checked right after this call, so the notification has to arrive before the
        // operation returns.
        EXPECT_EQ(c.run(store(), before), c.succeeds);
        EXPECT_EQ(store().sessionGeneration() != before, c.movesOn);
        EXPECT_EQ(*heard, c.movesOn ? 1 : 0);
        EXPECT_EQ(store().token(), c.tokenAfter);
        // A token is handed out only for the session it belongs to. Writing a refresh token leaves
        // "a-token" stored, but the number has moved on, so asking with the old number gives
        // nothing.
        EXPECT_EQ(store().tokenOf(before).has_value(), !c.movesOn && c.tokenAfter.has_value())
            << "the ended session's token is no one's";
    }

    // A stored token that cannot be sent ends the session as it is read.
    store().setToken("bad token");
    // Taken after setToken, which moves the number on by itself; the change checked below then
    // comes from the read alone.
    CacheService::SessionGeneration before = store().sessionGeneration();
    *heard = 0;
    EXPECT_FALSE(store().token());
    EXPECT_NE(store().sessionGeneration(), before);
    EXPECT_EQ(*heard, 1);

    // With no session stored (a guest's), a sign-out ends nothing.
    before = store().sessionGeneration();
    *heard = 0;
    store().clearUser();
    // Succeeds because the number still matches, even though there is nothing to end.
    EXPECT_TRUE(store().clearUserOf(before));
    EXPECT_EQ(store().sessionGeneration(), before);
    EXPECT_EQ(*heard, 0);
    // The notification centre is shared and outlives the test, so the handler must be taken out
    // again.
    core::NotificationCenter::defaultCenter().removeObserver(observation);
}
