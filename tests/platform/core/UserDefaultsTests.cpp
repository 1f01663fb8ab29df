/*
 * Checks that core::UserDefaults keeps typed values in a JSON file and survives what can go wrong
 * with it. Each test works on a path inside a temporary home and judges the store by what a second
 * instance reads from the same file, so a value counts as kept only once it has reached the disk.
 * Damaged content is moved to a ".corrupt" neighbour, while a path that can't be read at all is
 * left alone. Instances share nothing but the file: one sees another's later writes only after
 * synchronize().
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <thread>

#include "platform/core/AtomicFile.h"
#include "platform/core/UserDefaults.h"
#include "support/TempHome.h"

using core::UserDefaults;
using nlohmann::json;

namespace {

// `home` must stay declared before `file`, whose initializer asks it for the path; members are
// initialized in declaration order.
class UserDefaultsTest : public ::testing::Test {
protected:
    testsupport::TempHome home;
    std::filesystem::path file = home.path() / "defaults.json";
};

TEST_F(UserDefaultsTest, ValuesSurviveARestartOnTheSameFile) {
    {
        // The inner scope destroys this instance before the file is opened again, as the end of a
        // program would.
        UserDefaults defaults(file);
        defaults.setBool("isLoggedIn", true);
        defaults.setInteger("live_quality", 2);
        defaults.setDouble("volume", 0.75);
        defaults.setString("app_language", "简体中文");
        defaults.setStringArray("history", {"a", "b"});
        defaults.setObject("settings", json{{"x", 1}});
        defaults.setBool("gone", true);
        // Set first and then removed, so the reopened store shows that a removal is written out as
        // well as a value.
        defaults.removeObject("gone");
    }
    UserDefaults reopened(file);
    EXPECT_EQ(reopened.boolValue("isLoggedIn"), true);
    EXPECT_EQ(reopened.integer("live_quality"), 2);
    EXPECT_EQ(reopened.doubleValue("volume"), 0.75);
    EXPECT_EQ(reopened.string("app_language"), "简体中文");
    EXPECT_EQ(reopened.stringArray("history"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(reopened.object("settings"), (json{{"x", 1}}));
    EXPECT_FALSE(reopened.object("gone"));
}

TEST_F(UserDefaultsTest, TypedReadsTellAbsentFromPresentAndKindFromKind) {
    UserDefaults defaults(file);
    defaults.setBool("off", false);
    defaults.setInteger("three", 3);
    defaults.setDouble("half", 2.5);
    defaults.setString("text", "3");
    defaults.setObject("mixed", json::array({"a", 1}));

    EXPECT_EQ(defaults.boolValue("off"), false) << "present and false is not absent";
    EXPECT_FALSE(defaults.boolValue("missing"));
    EXPECT_FALSE(defaults.boolean("missing"));
    EXPECT_EQ(defaults.boolValue("three"), true) << "a number reads as a flag";
    EXPECT_FALSE(defaults.boolValue("text"));

    EXPECT_EQ(defaults.integer("three"), 3);
    // The conversion between flags and numbers goes both ways: false reads as 0 here, and 3 read
    // as true above.
    EXPECT_EQ(defaults.integer("off"), 0);
    EXPECT_FALSE(defaults.integer("half")) << "2.5 is not an integer";
    EXPECT_FALSE(defaults.integer("text")) << "a text is not a number";
    EXPECT_EQ(defaults.doubleValue("three"), 3.0);
    EXPECT_FALSE(defaults.string("three"));
    EXPECT_FALSE(defaults.stringArray("mixed")) << "a list with a number is not a list of texts";

    EXPECT_TRUE(defaults.object("off")->is_boolean());
    EXPECT_TRUE(defaults.object("three")->is_number_integer());
    EXPECT_TRUE(defaults.object("text")->is_string());
}

TEST_F(UserDefaultsTest, CorruptFileIsMovedAsideAndReadsEmpty) {
    {
        // The JSON breaks off in the middle of `true`. The scope closes the stream, which flushes
        // the text before UserDefaults reads it.
        std::ofstream out(file);
        out << "{\"isLoggedIn\": tru";
    }
    UserDefaults defaults(file);
    EXPECT_FALSE(defaults.boolValue("isLoggedIn"));
    EXPECT_TRUE(std::filesystem::exists(file.string() + ".corrupt"));
    defaults.setBool("isLoggedIn", true);
    // A temporary second instance reads from the disk, so this can't pass on the first one's
    // memory alone.
    EXPECT_EQ(UserDefaults(file).boolValue("isLoggedIn"), true) << "writing starts a fresh, valid file";
}

// Something that cannot be read where the file should be (here a folder) is no missing file and
// no damaged one: reading tells it apart, nothing throws, the defaults are used and it stays.
TEST_F(UserDefaultsTest, AnUnreadableFileGivesDefaultsAndIsLeftWhereItIs) {
    using Failure = core::AtomicFile::ReadFailure;
    const auto missing = core::AtomicFile::readFile(file);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), Failure::missing);
    // From here on the path exists but is a directory, which turns the failure from `missing` into
    // `unreadable`.
    std::filesystem::create_directory(file);
    const auto read = core::AtomicFile::readFile(file);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), Failure::unreadable);
    EXPECT_EQ(core::AtomicFile::read(file), std::nullopt);

    UserDefaults defaults(file);
    EXPECT_EQ(defaults.boolValue("isLoggedIn"), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_directory(file));
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".corrupt"));
}

TEST_F(UserDefaultsTest, AFileHoldingAnotherJsonKindCountsAsCorrupt) {
    {
        std::ofstream out(file);
        // Well-formed JSON, but an array has no keys to look up, so it is treated like damaged
        // text.
        out << "[1, 2]";
    }
    UserDefaults defaults(file);
    EXPECT_FALSE(defaults.object("0"));
    EXPECT_TRUE(std::filesystem::exists(file.string() + ".corrupt"));
}

TEST_F(UserDefaultsTest, StandardFollowsTheAppDataFolder) {
    UserDefaults::standard().setString("app_theme", "dark");
    EXPECT_TRUE(std::filesystem::exists(home.path() / "data" / "UserDefaults.json"));
    EXPECT_EQ(UserDefaults(home.path() / "data" / "UserDefaults.json").string("app_theme"), "dark");
    {
        // While `other` lives, standard() works on its folder; when it is destroyed, the fixture's
        // home counts again and the "dark" written there is found.
        testsupport::TempHome other;
        EXPECT_FALSE(UserDefaults::standard().string("app_theme")) << "a new home starts empty";
    }
    EXPECT_EQ(UserDefaults::standard().string("app_theme"), "dark");
}

TEST_F(UserDefaultsTest, SynchronizePicksUpAnotherInstancesWrites) {
    UserDefaults first(file);
    UserDefaults second(file);
    first.setString("k", "v");
    // `second` was created before the write and still answers from what it loaded then.
    EXPECT_FALSE(second.string("k"));
    EXPECT_TRUE(second.synchronize());
    EXPECT_EQ(second.string("k"), "v");
}

TEST_F(UserDefaultsTest, ConcurrentWritersLoseNothing) {
    UserDefaults defaults(file);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // The keys are distinct across threads: t = 3 and i = 9 give "k309", and no two of the
            // 40 writes share one. A missing key afterwards therefore means a lost write, not an
            // overwritten one.
            for (int i = 0; i < 10; ++i) defaults.setInteger("k" + std::to_string(t * 100 + i), i);
        });
    }
    for (auto& thread : threads) thread.join();
    UserDefaults reopened(file);
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 10; ++i) EXPECT_EQ(reopened.integer("k" + std::to_string(t * 100 + i)), i);
    }
}

TEST_F(UserDefaultsTest, InvalidUtf8AndNonFiniteValuesNeverBreakTheFile) {
    UserDefaults defaults(file);
    // Neither byte can occur in UTF-8, and nlohmann's dump() throws on such text by default. One
    // bad string must not keep the later values from being saved.
    defaults.setString("bad", std::string("\xff\xfe", 2));
    defaults.setDouble("nan", std::nan(""));
    defaults.setBool("after", true);
    UserDefaults reopened(file);
    EXPECT_EQ(reopened.boolValue("after"), true);
    // JSON has no notation for NaN, so the key has to read as absent after reopening.
    EXPECT_FALSE(reopened.object("nan"));
}

} // namespace
