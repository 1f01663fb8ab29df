/*
 * Drives the sample back end's live-room WebSocket the way a client would: a test opens a room's
 * socket, with or without a bearer token, and reads frames one at a time. Each read turns the
 * asynchronous callback into a blocking wait that yields parsed JSON or an integer error, so a
 * refused connection can be compared by its HTTP status. Sample chatter arrives between the frames
 * a test is after, so the tests skip ahead by message type and cap how many frames they read
 * instead of expecting an exact sequence.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <expected>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Services/CacheService.h"
#include "Services/Endpoints/LiveStreamEndpoints.h"
#include "platform/core/URL.h"
#include "platform/core/URLRequest.h"
#include "platform/core/WebSocketTask.h"
#include "support/SampleBackendTest.h"

using nlohmann::json;

namespace {

// The live room's socket on the sample back end: what it sends, and what it does with what the
// client sends (the same frames the live-room socket service reads and writes).
class SampleBackendLiveSocketTest : public testsupport::SampleBackendTest {
protected:
    std::vector<std::string> backendArguments() const override { return {"--live-interval", "0.2"}; }

    // Returns without waiting for the connection, so a refusal by the back end shows up as the
    // error of the first next() call.
    std::shared_ptr<core::WebSocketTask> open(int64_t room, std::optional<std::string> token) {
        std::string origin = backend().origin();
        const std::string address = "ws" + origin.substr(4) + "/ws/live/" + std::to_string(room);
        core::URLRequest request(*core::URL::parse(address), 5.0);
        if (token) request.setValue("Bearer " + *token, "Authorization");
        auto task = core::WebSocketTask::make(std::move(request));
        task->resume();
        return task;
    }

    // The next message as JSON, or the error's HTTP status (0 for another error); bounded wait.
    static std::expected<json, int> next(core::WebSocketTask& task) {
        // The callback shares ownership of the promise, because it may still run after the wait
        // below has timed out and this function has returned.
        auto promise = std::make_shared<std::promise<std::expected<json, int>>>();
        auto answer = promise->get_future();
        task.receive([promise](std::expected<core::WebSocketTask::Message, core::URLError> message) {
            // Parsing with exceptions off keeps a malformed payload from throwing inside the
            // callback; it yields a discarded value, on which the callers' value() lookup then
            // throws.
            if (!message) promise->set_value(std::unexpected(message.error().httpStatus.value_or(0)));
            else promise->set_value(json::parse(message->payload, nullptr, false));
        });
        // A timeout gives -1, which no HTTP status and no other error (0) can be mistaken for.
        if (answer.wait_for(std::chrono::seconds(5)) != std::future_status::ready) return std::unexpected(-1);
        return answer.get();
    }

    // Reads until a message of `type` arrives (at most `limit` messages).
    static std::optional<json> until(core::WebSocketTask& task, const std::string& type, int limit = 40) {
        // Frames of other types are dropped for good, and a read error ends the search at once.
        for (int i = 0; i < limit; ++i) {
            std::expected<json, int> message = next(task);
            if (!message) return std::nullopt;
            if (message->value("type", "") == type) return *message;
        }
        return std::nullopt;
    }
};

TEST_F(SampleBackendLiveSocketTest, WelcomesThenSampleViewersTalk) {
    auto task = open(1, std::nullopt);
    std::expected<json, int> first = next(*task);
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)["type"], "system");

    std::set<std::string> kinds;
    // Stops as soon as three distinct types have been seen. An unexpected type would fill one of
    // the three places and fail the comparison after the loop.
    for (int i = 0; i < 60 && kinds.size() < 3; ++i) {
        std::expected<json, int> message = next(*task);
        ASSERT_TRUE(message);
        kinds.insert(message->value("type", ""));
        if (message->value("type", "") == "danmaku") {
            EXPECT_TRUE((*message)["username"].is_string());
            EXPECT_TRUE((*message)["content"].is_string());
        } else if (message->value("type", "") == "gift") {
            EXPECT_TRUE((*message)["gift_name"].is_string());
            EXPECT_TRUE((*message)["count"].is_number_integer());
        }
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"danmaku", "gift", "like"}));
}

TEST_F(SampleBackendLiveSocketTest, ASignedInViewersDanmakuIsEchoedToTheRoomAndKept) {
    signInAsSample();
    auto sender = open(2, CacheService::shared().token());
    auto other = open(2, std::nullopt);
    // Having read a first frame from both sockets proves that both are connected before the
    // danmaku is sent.
    ASSERT_TRUE(next(*sender));
    ASSERT_TRUE(next(*other));

    // The frame names another room: the danmaku still belongs to the socket's own room.
    sender->send(core::WebSocketTask::Message::text(R"({"type":"danmaku","room_id":1,"content":"主播加油"})"));
    for (core::WebSocketTask* socket : {sender.get(), other.get()}) {
        std::optional<json> echo;
        // The sample viewers' own danmaku have the same type, so the echo is picked out by its
        // content.
        for (int i = 0; i < 40 && !echo; ++i) {
            std::optional<json> danmaku = until(*socket, "danmaku");
            ASSERT_TRUE(danmaku);
            if ((*danmaku)["content"] == "主播加油") echo = danmaku;
        }
        ASSERT_TRUE(echo);
        EXPECT_EQ((*echo)["username"], "夜行者");
        EXPECT_EQ((*echo)["room_id"], 2);
    }
    std::optional<std::vector<LiveDanmakuItem>> kept =
        value<std::vector<LiveDanmakuItem>>([](auto done) { NetworkService::getLiveDanmakus(2, done); });
    ASSERT_TRUE(kept && !kept->empty());
    EXPECT_EQ(kept->back().content, "主播加油");
}

TEST_F(SampleBackendLiveSocketTest, AnonymousDanmakuIsRefusedWithAReason) {
    auto task = open(1, std::nullopt);
    // The welcome is a "system" frame too; left unread, it would be taken for the refusal below.
    ASSERT_TRUE(next(*task));
    task->send(core::WebSocketTask::Message::text(R"({"type":"danmaku","room_id":1,"content":"匿名"})"));
    std::optional<json> notice = until(*task, "system");
    ASSERT_TRUE(notice);
    EXPECT_EQ((*notice)["content"], "登录后才能发弹幕");
}

TEST_F(SampleBackendLiveSocketTest, RefusesUnknownRoomsAndStaleTokens) {
    struct Case {
        int64_t room;
        std::optional<std::string> token;
        int status;
    };
    // Room 1 exists, as the other tests show, so in the second case only the token can be what is
    // refused.
    const Case cases[] = {{999, std::nullopt, 404}, {1, std::string("stale-token"), 401}};
    for (const Case& c : cases) {
        auto task = open(c.room, c.token);
        std::expected<json, int> refused = next(*task);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), c.status);
    }
}

} // namespace
