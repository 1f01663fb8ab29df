/*
 * Decodes the sample back end's route files with the app's own model readers, so a sample body
 * that no longer fits its model fails the test. A table maps each method and path to a check,
 * which returns an empty string on success and the decoding error otherwise. The test walks four
 * JSON files, looks up each route that has a body, runs its check and finally compares the number
 * of bodies with the size of the table.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "Models/ActivityModels.h"
#include "Models/CertificationModels.h"
#include "Models/GameModels.h"
#include "Models/GiftPackModels.h"
#include "Models/MessageModels.h"
#include "Models/PostModels.h"
#include "Models/SearchModels.h"
#include "Models/TaskModels.h"
#include "Models/TeamUpModels.h"
#include "Models/UserModels.h"
#include "Models/WallpaperModels.h"

using nlohmann::json;

namespace {

// Whether a route's body reads as the reply type the app asks that path for; the failure text
// otherwise.
using BodyCheck = std::function<std::string(const json&)>;

template <class T>
BodyCheck reads(const ValueReader<T>& read)
{
    // Captures the reader by value, because callers pass temporaries that are gone by the time the
    // check runs. The "data" argument names the root, and a failure is reported as the error's
    // path followed by its message.
    return [read](const json& body) {
        Decoded<T> decoded = read(body, DecodeOptions::api(), "data");
        return decoded ? std::string() : decoded.error().path + ": " + decoded.error().message;
    };
}

template <class T>
BodyCheck readsRecord(RecordReader<T> read)
{
    // The conversion is written out because reads deduces T from a ValueReader, and template
    // deduction does not apply conversions.
    return reads(ValueReader<T>(read));
}

template <class T>
BodyCheck readsList(RecordReader<T> read)
{
    // For bodies that are an array of records; listOf turns the reader of one record into a reader
    // of the list.
    return reads(listOf(read));
}

// The sample back end answers the Home, Community, Messages and Me tabs from these files; every
// body there must read as the record the app decodes it into, or the program shows errors.
TEST(CommunitySampleRoutesTest, EveryBodyReadsAsItsReply)
{
    const char* sourceDir = std::getenv("ORV_SOURCE_DIR");
    // Without the source folder there are no files to read, so the test is skipped and not failed.
    if (!sourceDir)
        GTEST_SKIP() << "ORV_SOURCE_DIR is not set";
    // Keys are compared as plain text with the method, one space and the path from the route file.
    // "{id}" is therefore matched literally, and a renamed placeholder needs the same change here.
    const std::map<std::string, BodyCheck> checks{
        {"GET /api/v1/content/posts", reads(pagedReader(readPost))},
        {"GET /api/v1/content/posts/{id}", readsRecord(readPost)},
        {"POST /api/v1/content/posts/{id}/like", reads(kindReader<std::map<std::string, bool>>())},
        {"POST /api/v1/content/posts/{id}/collect", reads(kindReader<std::map<std::string, bool>>())},
        {"GET /api/v1/content/comments/{id}/comments", readsList(readComment)},
        {"POST /api/v1/content/comments/{id}/comments", readsRecord(readComment)},
        {"GET /api/v1/content/collections", readsList(readPost)},
        {"GET /api/v1/content/user/posts", readsList(readPost)},
        {"GET /api/v1/content/announcements", readsList(readAnnouncementItem)},
        {"GET /api/v1/user/profile", readsRecord(readUserItem)},
        {"GET /api/v1/user/stats", readsRecord(readUserStatsItem)},
        {"GET /api/v1/user/check-in/status", readsRecord(readCheckInResponseItem)},
        {"POST /api/v1/user/check-in", readsRecord(readCheckInResponseItem)},
        {"GET /api/v1/user/10002", readsRecord(readUserItem)},
        {"GET /api/v1/social/followings", readsList(readUserItem)},
        {"GET /api/v1/social/followers", readsList(readUserItem)},
        {"GET /api/v1/topic/list", readsList(readTopicItem)},
        {"GET /api/v1/topic/{id}", readsRecord(readTopicDetailItem)},
        {"GET /api/v1/topic/{id}/posts", readsList(readPost)},
        {"GET /api/v1/game/list", readsList(readGameItem)},
        {"GET /api/v1/game/{id}", readsRecord(readGameDetailItem)},
        {"GET /api/v1/search", readsRecord(readSearchResultItem)},
        {"GET /api/v1/search/users", readsList(readUserItem)},
        {"GET /api/v1/search/games", readsList(readGameItem)},
        {"GET /api/v1/search/posts", readsList(readPost)},
        {"GET /api/v1/notification/list", readsList(readNotificationItem)},
        {"GET /api/v1/task/daily", readsList(readTaskItem)},
        {"GET /api/v1/task/growth", readsList(readTaskItem)},
        {"GET /api/v1/tool/gifts", readsList(readGiftItem)},
        {"GET /api/v1/gift/my", readsList(readMyGiftItem)},
        {"GET /api/v1/activity/list", readsList(readActivityItem)},
        {"GET /api/v1/activity/{id}", readsRecord(readActivityItem)},
        {"GET /api/v1/message/conversations", readsList(readConversationItem)},
        {"GET /api/v1/message/messages", readsList(readMessageItem)},
        {"POST /api/v1/message/send", readsRecord(readMessageItem)},
        {"GET /api/v1/message/notifications", readsList(readMessageNotificationItem)},
        {"GET /api/v1/team/list", readsList(readTeamPostItem)},
        {"GET /api/v1/auth-center/levels", readsList(readAuthLevelItem)},
        {"GET /api/v1/auth-center/applications", readsList(readAuthApplicationItem)},
        {"GET /api/v1/wallpaper/list", readsList(readWallpaperItem)},
        {"GET /api/v1/notification/settings", reads(kindReader<std::map<std::string, int64_t>>())},
    };

    size_t checked = 0;
    for (const char* file : {"content.json", "account.json", "engagement.json", "community.json"}) {
        SCOPED_TRACE(file);
        std::ifstream in(std::filesystem::path(sourceDir) / "tools/sample-backend/routes" / file);
        ASSERT_TRUE(in) << "missing route file";
        const json routes = json::parse(in);
        // A file without the "envelope" key counts as false and fails too.
        ASSERT_TRUE(routes.value("envelope", false));
        for (const json& route : routes.at("routes")) {
            // A route that gives no method is taken as GET.
            const std::string key = route.value("method", "GET") + " " + route.at("path").get<std::string>();
            SCOPED_TRACE(key);
            // Such routes are passed over before the lookup, so they need no entry in the table
            // and are not counted.
            if (route.at("body").is_null())
                continue; // answered by the payload-free carrier
            auto check = checks.find(key);
            // Ends the test before the iterator is dereferenced below; a new route with a body
            // needs an entry in the table first.
            ASSERT_NE(check, checks.end()) << "no reply type known for this route";
            // Comparing with an empty string makes GoogleTest print the decoding error when the
            // check fails.
            EXPECT_EQ(check->second(route.at("body")), "");
            ++checked;
        }
    }
    // Each counted route has an entry in the table, so if a route is dropped from the files while
    // its entry stays, the count falls one short. A route listed twice would count twice.
    EXPECT_EQ(checked, checks.size()) << "every known route has a sample";
}

} // namespace
