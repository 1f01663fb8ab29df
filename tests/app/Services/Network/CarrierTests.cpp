/*
 * Checks how the NetworkService carriers turn scripted replies into a record, a page, a plain
 * success or an error kind. A test registers a reply on the mock back end for a method and path,
 * starts a carrier and waits for its completion; outcome() flattens the result to a string so that
 * tables of cases can compare it. The resend tests read the next wait from the main run loop's
 * timer and step the test clock past it by hand. Other tests cover the thread that decodes, the
 * order of delivery, the release of completions and the limits on a reply's size.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

#include "Models/Coding/Coding.h"
#include "Services/Endpoints/AIToolEndpoints.h"
#include "Services/Endpoints/AccountEndpoints.h"
#include "Services/Network/Uploads.h"
#include "Services/NetworkService.h"
#include "platform/core/RunLoop.h"
#include "support/HostileInputs.h"
#include "support/OperationTable.h"

using testsupport::MockReply;

namespace {

// The record with a required member: an object without an id cannot pass for an Item, which is
// what sets it apart from Loose below.
struct Item {
    int64_t id = 0;
    std::optional<std::string> name;
};

// The reader notes what goes wrong on the way and finish() settles it, so the fields are read
// without a check after each one.
Decoded<Item> readItem(JsonObjectReader& r) {
    Item item;
    r.required("id", item.id);
    r.optional("name", item.name);
    return r.finish(std::move(item));
}

// A record whose fields are all optional: it would read from any object.
struct Loose {
    std::optional<std::string> name;
};

Decoded<Loose> readLoose(JsonObjectReader& r) {
    Loose loose;
    r.optional("name", loose.name);
    return r.finish(std::move(loose));
}

// What a result shows: "ok <detail>" or the error kind with its code and text.
template <class T>
std::string outcome(const std::optional<Result<T>>& result, const std::function<std::string(const T&)>& show) {
    // An empty optional means the completion never came, which must not be mistaken for a failure
    // that the carrier reported.
    if (!result) return "no completion";
    if (*result) return "ok " + show(**result);
    const NetworkError& e = result->error();
    // Only serverError carries a code and a text worth comparing; the other kinds are compared by
    // name alone.
    switch (e.kind()) {
    case NetworkError::Kind::serverError: return "serverError " + std::to_string(e.code()) + " " + e.message();
    case NetworkError::Kind::decodingError: return "decodingError";
    case NetworkError::Kind::networkError: return "networkError";
    case NetworkError::Kind::noData: return "noData";
    case NetworkError::Kind::unauthorized: return "unauthorized";
    case NetworkError::Kind::sessionEnded: return "sessionEnded";
    case NetworkError::Kind::invalidURL: return "invalidURL";
    case NetworkError::Kind::unknown: return "unknown";
    }
    // Reached only by a value outside the cases above. Leaving out a default label lets a compiler
    // warn when a kind is added without a case.
    return "?";
}

std::string showItem(const Item& item) { return std::to_string(item.id); }

class CarrierTest : public testsupport::OperationTable {
protected:
    // Lets send number `sends` be answered and checks the wait scheduled before the next one.
    void expectResendAfter(double seconds, size_t sends) {
        // Both conditions are needed: the send has to reach the back end and its failure has to
        // come back and set the timer. The count is a running total since the requests were last
        // cleared, so successive calls pass 1, 2, 3.
        ASSERT_TRUE(waitUntil(
            [&] { return backend().requestCount() >= sends && core::RunLoop::main().nextTimerTime().has_value(); }));
        // The wait above accepts a larger count so that a send too many ends up here as a plain
        // mismatch and not as a timeout.
        EXPECT_EQ(backend().requestCount(), sends);
        // Timer and clock share one time scale, so the difference is the wait still to go. It is
        // exact because the clock does not move until advance() is called.
        EXPECT_DOUBLE_EQ(*core::RunLoop::main().nextTimerTime() - clock->now(), seconds);
        advance(seconds);
    }
};

} // namespace

TEST_F(CarrierTest, PlainCarrierReadsEnvelopesAndBareReplies) {
    struct Case {
        const char* name;
        MockReply reply;
        std::string expected;
    };
    // Codes 0 and 200 both mean success, and a failure without msg gets the text 请求失败. A body that
    // is no JSON is a decoding error even under a 404, since there is no envelope to take a code
    // from. With a string code the object is tried as a bare Item, and fails because its id sits
    // inside data.
    const std::vector<Case> cases = {
        {"envelope with data", MockReply::envelope({{"id", 3}}), "ok 3"},
        {"bare record", MockReply::json({{"id", 4}}), "ok 4"},
        {"envelope code 200", MockReply::envelope({{"id", 5}}, 200), "ok 5"},
        {"success without data", MockReply::jsonText(R"({"code":0})"), "noData"},
        {"success with null data", MockReply::jsonText(R"({"code":200,"data":null})"), "noData"},
        {"failure code without msg", MockReply::jsonText(R"({"code":1})"), "serverError 1 请求失败"},
        {"failure code with msg", MockReply::jsonText(R"({"code":1001,"msg":"余额不足"})"),
         "serverError 1001 余额不足"},
        {"404 envelope", MockReply::jsonText(R"({"code":404,"msg":"不存在"})", 404), "serverError 404 不存在"},
        {"404 html", MockReply::text("<html>not found</html>", 404), "decodingError"},
        {"empty 2xx body", MockReply::empty(200), "decodingError"},
        {"data of the wrong shape", MockReply::jsonText(R"({"code":0,"data":[1]})"), "decodingError"},
        {"string code is no envelope", MockReply::jsonText(R"({"code":"0","data":{"id":1}})"), "decodingError"},
        // A non-2xx status is never a success, even around a readable payload.
        {"400 around a bare record", MockReply::json({{"id", 6}}, 400), "serverError 400 请求失败"},
        {"409 around a success envelope", MockReply::jsonText(R"({"code":0,"msg":"冲突","data":{"id":7}})", 409),
         "serverError 409 冲突"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Registering the same method and path again puts the new reply in place of the last one,
        // so the cases can share a route.
        backend().on("GET", "/item", c.reply);
        auto result = call<Item>(
            [](Completion<Item> done) { NetworkService::request<Item>("/item", "GET", std::nullopt, readItem, done); });
        EXPECT_EQ(outcome<Item>(result, showItem), c.expected);
    }
}

// A server error keeps the HTTP status of the reply beside the back end's own code: the status tells
// a refusal (a 4xx) from a fault that may pass, the code tells nothing of it.
TEST_F(CarrierTest, AServerErrorKeepsTheStatusOfItsReply) {
    struct Case {
        const char* name;
        MockReply reply;
        int64_t code;
        int status;
    };
    // A failure code in the body wins over the status: 1001 in a 403 stays 1001. Where the body
    // gives no failure code, as with code 0 or a bare record, the status steps in as the code, so
    // the 409 and 400 cases show the same number twice.
    const std::vector<Case> cases = {
        {"failure code in a 200", MockReply::jsonText(R"({"code":1001,"msg":"余额不足"})"), 1001, 200},
        {"failure code in a 403", MockReply::jsonText(R"({"code":1001,"msg":"请先成为创作者"})", 403), 1001, 403},
        {"success envelope in a 409", MockReply::jsonText(R"({"code":0,"msg":"冲突","data":{"id":7}})", 409), 409, 409},
        {"bare record in a 400", MockReply::json({{"id", 6}}, 400), 400, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().on("GET", "/item", c.reply);
        auto result = call<Item>(
            [](Completion<Item> done) { NetworkService::request<Item>("/item", "GET", std::nullopt, readItem, done); });
        // Checks that there is a result and that it failed before error() is read below.
        ASSERT_TRUE(result && !*result);
        EXPECT_EQ(result->error().kind(), NetworkError::Kind::serverError);
        EXPECT_EQ(result->error().code(), c.code);
        EXPECT_EQ(result->error().status(), c.status);
    }
    // An empty body leaves the status as the sole source of information, so this shows that it
    // survives without an envelope.
    backend().on("POST", "/like", MockReply::empty(429));
    auto simple =
        call<bool>([](Completion<bool> done) { NetworkService::requestSimple("/like", "POST", std::nullopt, done); });
    ASSERT_TRUE(simple && !*simple);
    EXPECT_EQ(simple->error().status(), 429) << "the payload-free carrier keeps it too";
}

TEST_F(CarrierTest, EnvelopeIsReadBeforeALooseRecord) {
    struct Case {
        const char* body;
        std::string expected;
    };
    // Loose would read from any of these objects. If the record were tried first, the first body
    // would give "ok -" and the 500 failure would pass as a success; the last body has no code and
    // so is read as a bare record.
    const Case cases[] = {
        {R"({"code":0,"msg":"ok"})", "noData"},
        {R"({"code":500,"msg":"服务器繁忙"})", "serverError 500 服务器繁忙"},
        {R"({"code":0,"data":{"name":"n"}})", "ok n"},
        {R"({"name":"bare"})", "ok bare"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        backend().on("GET", "/loose", MockReply::jsonText(c.body));
        auto result = call<Loose>([](Completion<Loose> done) {
            NetworkService::request<Loose>("/loose", "GET", std::nullopt, readLoose, done);
        });
        EXPECT_EQ(outcome<Loose>(result, [](const Loose& l) { return l.name.value_or("-"); }), c.expected);
    }
}

// A failure code is a failure on every carrier, whatever "data" holds; a success code whose data
// does not read is a decoding error, never a record read from the envelope itself.
TEST_F(CarrierTest, FailureEnvelopesFailOnEveryCarrierWhateverTheirData) {
    using Start = std::function<void(std::function<void(std::string)>)>;
    // A server error is spelled as in outcome(), so the loop below can compare one string for
    // every carrier; other kinds show their description, which cannot match it.
    const auto shown = [](const NetworkError& e) {
        return e.kind() == NetworkError::Kind::serverError
                   ? "serverError " + std::to_string(e.code()) + " " + e.message()
                   : e.errorDescription();
    };
    // Each carrier, asked for an all-defaults record and for one with a required member.
    const auto carrier = [shown](auto startCall) -> Start {
        // Hides the payload type: the rows deliver results of different types, and this turns each
        // into "ok" or the error text, so all of them fit the one Start signature. The lambdas
        // copy what they capture because the completion runs after this call has returned.
        return [shown, startCall](std::function<void(std::string)> finished) {
            startCall([shown, finished](auto result) { finished(result ? "ok" : shown(result.error())); });
        };
    };
    struct Carrier {
        const char* name;
        const char* method;
        const char* path;
        Start start;
    };
    const Carrier carriers[] = {
        {"plain, all defaults", "GET", "/loose", carrier([](auto done) {
             // The callback is a generic lambda and fits any result type; wrapping it in
             // Completion<Loose> fixes the one it is called with. The rows below do the same for
             // their own payloads.
             NetworkService::request<Loose>("/loose", "GET", std::nullopt, readLoose, Completion<Loose>(done));
         })},
        {"plain, required id", "GET", "/item", carrier([](auto done) {
             NetworkService::request<Item>("/item", "GET", std::nullopt, readItem, Completion<Item>(done));
         })},
        {"paged, all defaults", "GET", "/loose-page", carrier([](auto done) {
             NetworkService::requestPaged<Loose>("/loose-page", "GET", std::nullopt, readLoose,
                                                 Completion<PagedResponse<Loose>>(done));
         })},
        {"paged, required id", "GET", "/page", carrier([](auto done) {
             NetworkService::requestPaged<Item>("/page", "GET", std::nullopt, readItem,
                                                Completion<PagedResponse<Item>>(done));
         })},
        {"payload-free", "POST", "/like", carrier([](auto done) {
             NetworkService::requestSimple("/like", "POST", std::nullopt, Completion<bool>(done));
         })},
        {"upload", "POST", "/upload/avatar",
         carrier([](auto done) { NetworkService::uploadAvatar("img", Completion<UploadResultItem>(done)); })},
        {"check-in", "POST", "/user/check-in",
         carrier([](auto done) { NetworkService::checkIn(Completion<CheckInResponseItem>(done)); })},
        {"AI tool status", "GET", "/ai-tools/status",
         carrier([](auto done) { NetworkService::getAIToolStatus("chat", Completion<AIToolStatusItem>(done)); })},
    };
    // Pieces spliced in between msg and the closing brace. The first gives
    // {"code":40001,"msg":"今日已签到","data":[]}; the last is empty and leaves data out altogether.
    // Eight carriers times six pieces make 48 checks.
    const char* data[] = {R"(,"data":[])", R"(,"data":"")", R"(,"data":null)", R"(,"data":{})", R"(,"data":5)", ""};
    for (const Carrier& c : carriers) {
        for (const char* d : data) {
            SCOPED_TRACE(std::string(c.name) + ", data " + (*d ? d : "missing"));
            backend().on(c.method, c.path,
                         MockReply::jsonText(std::string(R"({"code":40001,"msg":"今日已签到")") + d + "}"));
            std::optional<std::string> result;
            c.start([&](std::string r) { result = std::move(r); });
            // The callback writes to a local of this loop pass, so the pass has to wait for it
            // before going on.
            ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
            EXPECT_EQ(*result, "serverError 40001 今日已签到");
        }
    }

    // A success code around data that is not the payload.
    backend().on("GET", "/loose", MockReply::jsonText(R"({"code":0,"msg":"ok","data":[]})"));
    // Loose is the telling record here: read from the envelope itself it would succeed with no
    // name, so a decoding error proves that the carrier did not fall back to that.
    auto loose = call<Loose>(
        [](Completion<Loose> done) { NetworkService::request<Loose>("/loose", "GET", std::nullopt, readLoose, done); });
    EXPECT_EQ(outcome<Loose>(loose, [](const Loose&) { return std::string(); }), "decodingError");
    // Code 1 has to be judged before data: the empty string is no status record, and reading it
    // first would give a decoding error in place of the server error.
    backend().on("GET", "/ai-tools/status", MockReply::jsonText(R"({"code":1,"data":""})"));
    auto status = call<AIToolStatusItem>(
        [](Completion<AIToolStatusItem> done) { NetworkService::getAIToolStatus("chat", done); });
    EXPECT_EQ(outcome<AIToolStatusItem>(status, [](const AIToolStatusItem&) { return std::string(); }),
              "serverError 1 请求失败");
}

namespace {

// Atomic because the reader that raises it may run on a different thread from the test that resets
// and checks it.
std::atomic<int> itemsReadOnMain{0};

// Opened by the first record read: the moment a reply is being decoded.
std::mutex firstReadMutex;
// Guarded by firstReadMutex, as the test sets it and the decoding thread takes it. It is null when
// no gate is waiting to be opened.
std::shared_ptr<testsupport::MockGate> gateOpenedByTheFirstRead;

// Has to be called before the request starts, or the first record could be read with no gate in
// place and the held reply would stay held.
void openOnTheFirstRead(std::shared_ptr<testsupport::MockGate> gate) {
    std::lock_guard lock(firstReadMutex);
    gateOpenedByTheFirstRead = std::move(gate);
}

Decoded<Item> readItemNotingTheThread(JsonObjectReader& r) {
    // Counts the wrong thread, not the reads: the expected value stays 0 however many records are
    // decoded.
    if (core::RunLoop::isMainThread()) ++itemsReadOnMain;
    std::shared_ptr<testsupport::MockGate> gate;
    {
        std::lock_guard lock(firstReadMutex);
        // The exchange leaves null behind, so one read alone gets the gate; the thousands of reads
        // after it find nothing to open.
        gate = std::exchange(gateOpenedByTheFirstRead, nullptr);
    }
    // Opened after the lock is released, so that whatever the gate wakes does not run up against
    // this mutex.
    if (gate) gate->open();
    return readItem(r);
}

} // namespace

TEST_F(CarrierTest, RepliesAreReadOffTheMainQueueAndDeliveredOnItInArrivalOrder) {
    // About 2 MB of records, then a small reply that arrives while the large one is being read: it
    // is let go once the large one's first record has been read.
    nlohmann::json big = nlohmann::json::array();
    // The 32-character names make the records long enough that the list is still being read when
    // the small reply comes in; a short list could be finished by then and the order would prove
    // nothing.
    for (int i = 0; i < 40000; ++i) big.push_back({{"id", i}, {"name", std::string(32, 'n')}});
    auto small = std::make_shared<testsupport::MockGate>();
    openOnTheFirstRead(small);
    backend().on("GET", "/big", MockReply::envelope(big));
    // The gate keeps this reply back until a record of the big one has been read. Without it the
    // small reply could arrive first and rightly be delivered first.
    backend().on("GET", "/small", MockReply::envelope({{"id", 1}}).heldUntil(small));
    // The counter lives outside the test, so it is set to zero before the requests start.
    itemsReadOnMain = 0;
    std::vector<std::string> order;
    bool completionsOnMain = true;
    NetworkService::request<std::vector<Item>>(
        "/big", "GET", std::nullopt, listOf(readItemNotingTheThread), [&](Result<std::vector<Item>> r) {
            // The flag is combined with &=, so one completion off the main thread leaves it false
            // for good.
            completionsOnMain &= core::RunLoop::isMainThread();
            order.push_back(r ? "big " + std::to_string(r->size()) : "big failed");
        });
    NetworkService::request<Item>("/small", "GET", std::nullopt, readItemNotingTheThread, [&](Result<Item> r) {
        completionsOnMain &= core::RunLoop::isMainThread();
        order.push_back(r ? "small" : "small failed");
    });
    // The wait is longer than usual because 40000 records have to be decoded first.
    ASSERT_TRUE(waitUntil([&] { return order.size() == 2; }, 20.0));
    // The small reply takes far less work, so a carrier that delivered whatever was decoded first
    // would be likely to swap the two.
    EXPECT_EQ(order, (std::vector<std::string>{"big 40000", "small"}));
    EXPECT_TRUE(completionsOnMain);
    EXPECT_EQ(itemsReadOnMain.load(), 0) << "replies are decoded off the main queue";
}

TEST_F(CarrierTest, ACompletionIsLetGoOfOnceItHasRun) {
    // What a completion holds (a view model) is released as soon as the completion has run on the
    // main queue, not whenever the transport lets go of the call on its own thread.
    backend().on("GET", "/item", MockReply::envelope({{"id", 1}}));
    backend().on("POST", "/like", MockReply::envelope(nullptr));
    backend().on("POST", "/upload/avatar", MockReply::envelope({{"url", "u"}}));
    using Start = std::function<void(std::shared_ptr<int> keeper, std::function<void()> ran)>;
    // The completions ignore their result and call ran on success and failure alike: what is
    // tested is when they are let go, not what they were given.
    const std::pair<const char*, Start> roads[] = {
        {"plain",
         [](std::shared_ptr<int> keeper, std::function<void()> ran) {
             NetworkService::request<Item>("/item", "GET", std::nullopt, readItem,
                                           [keeper, ran](Result<Item>) { ran(); });
         }},
        {"payload-free",
         [](std::shared_ptr<int> keeper, std::function<void()> ran) {
             NetworkService::requestSimple("/like", "POST", std::nullopt, [keeper, ran](Result<bool>) { ran(); });
         }},
        {"upload",
         [](std::shared_ptr<int> keeper, std::function<void()> ran) {
             NetworkService::uploadAvatar("img", [keeper, ran](Result<UploadResultItem>) { ran(); });
         }},
    };
    for (const auto& [name, start] : roads) {
        SCOPED_TRACE(name);
        auto keeper = std::make_shared<int>(0);
        // A weak pointer watches the object without keeping it alive, so it expires once the last
        // copy held by a completion is gone.
        const std::weak_ptr<int> held = keeper;
        bool ran = false;
        // The test moves its own reference away. Had it kept one, the object could not expire,
        // whatever the carrier did with the completion.
        start(std::move(keeper), [&ran] { ran = true; });
        ASSERT_TRUE(waitUntil([&] { return ran; }));
        // Checked straight after the wait, with no second wait that would hide a late release.
        EXPECT_TRUE(held.expired());
    }
}

TEST_F(CarrierTest, KindsAndListsNeedNoRecord) {
    backend().on("GET", "/names", MockReply::json(nlohmann::json::array({"a", "b"})));
    // No reader is passed: strings and lists of them are read by their type alone, here from a
    // bare array without an envelope.
    auto names = call<std::vector<std::string>>([](Completion<std::vector<std::string>> done) {
        NetworkService::request<std::vector<std::string>>("/names", "GET", std::nullopt, done);
    });
    ASSERT_TRUE(names && *names);
    EXPECT_EQ(**names, (std::vector<std::string>{"a", "b"}));

    backend().on("GET", "/items", MockReply::envelope(nlohmann::json::parse(R"([{"id":1},{"id":2}])")));
    auto items = call<std::vector<Item>>([](Completion<std::vector<Item>> done) {
        // listOf turns the reader of one record into the reader of a list of them, so a record
        // type needs a single reader for both uses.
        NetworkService::request<std::vector<Item>>("/items", "GET", std::nullopt, listOf(readItem), done);
    });
    ASSERT_TRUE(items && *items);
    EXPECT_EQ((*items)->size(), 2u);
}

// A reply that inflates past the byte limit, or holds more values than the limit, fails as a
// decoding error at once and is not asked for again; one just under both limits reads.
TEST_F(CarrierTest, RepliesOverTheirBoundsFailAsDecodingErrors) {
    using Numbers = std::vector<int64_t>;
    // A list of `count` zeros: count + 1 values.
    const auto zeros = [](std::size_t count) {
        // Builds the text directly: zeros(3) gives [0,0,0], which counts as four values because
        // the list is one itself. The comma is left out before the first zero.
        std::string text = "[";
        for (std::size_t i = 0; i < count; ++i) text += i ? ",0" : "0";
        return text + "]";
    };
    struct Case {
        const char* name;
        MockReply reply;
        std::string expected;
    };
    // The spaces push the first body past maxReplyBytes while it holds two values, so it can fail
    // on bytes alone. The second has maxReplyValues zeros plus the list, one value over. The third
    // has one zero fewer, which comes to exactly maxReplyValues values and still reads.
    const Case cases[] = {
        {"gzip inflating past the byte limit (two values)",
         MockReply::jsonText(testsupport::gzipped("[0" + std::string(NetworkService::maxReplyBytes, ' ') + "]"))
             .withHeader("Content-Encoding", "gzip"),
         "decodingError"},
        {"more values than the limit", MockReply::jsonText(zeros(NetworkService::maxReplyValues)), "decodingError"},
        {"just under both limits",
         MockReply::jsonText(testsupport::gzipped(zeros(NetworkService::maxReplyValues - 1)))
             .withHeader("Content-Encoding", "gzip"),
         "ok " + std::to_string(NetworkService::maxReplyValues - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the sends of the case before, so the count checked at the end of the pass starts
        // from zero.
        backend().clearRequests();
        backend().on("GET", "/numbers", c.reply);
        // Half a million values take seconds to inflate and read under the sanitizers, many more on
        // a loaded machine: the bound only keeps a lost reply from hanging the test.
        constexpr double generousSeconds = 60;
        auto result = call<Numbers>(
            [](Completion<Numbers> done) { NetworkService::request<Numbers>("/numbers", "GET", std::nullopt, done); },
            generousSeconds);
        EXPECT_EQ(outcome<Numbers>(result, [](const Numbers& numbers) { return std::to_string(numbers.size()); }),
                  c.expected);
        // A GET is resent after a dropped connection or a 503, so a count of one shows that a
        // decoding error does not go down that road.
        EXPECT_EQ(backend().requestCount(), 1u) << "not asked for again";
    }
}

TEST_F(CarrierTest, PagedCarrierReadsOnlyAnEnvelopedPage) {
    struct Case {
        const char* name;
        MockReply reply;
        std::string expected;
    };
    // Unlike the plain carrier, this one refuses a page without its envelope, and total is
    // required. The total is the back end's figure and not the length of the list: two items with
    // a total of 9 give "ok 2/9". The 503 is read at once, although the plain carrier would resend
    // a GET after it.
    const std::vector<Case> cases = {
        {"empty page", MockReply::jsonText(R"({"code":0,"data":{"list":[],"total":0}})"), "ok 0/0"},
        {"two items", MockReply::jsonText(R"({"code":0,"data":{"list":[{"id":1},{"id":2}],"total":9}})"), "ok 2/9"},
        {"null data", MockReply::jsonText(R"({"code":0,"data":null})"), "noData"},
        {"page without total", MockReply::jsonText(R"({"code":0,"data":{"list":[]}})"), "decodingError"},
        {"bare page", MockReply::jsonText(R"({"list":[],"total":0})"), "decodingError"},
        {"failed envelope", MockReply::jsonText(R"({"code":3})"), "serverError 3 请求失败"},
        {"503 read at once", MockReply::jsonText(R"({"code":503,"msg":"维护中"})", 503), "serverError 503 维护中"},
        {"500 around a page", MockReply::jsonText(R"({"code":0,"data":{"list":[],"total":0}})", 500),
         "serverError 500 请求失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().clearRequests();
        backend().on("GET", "/page", c.reply);
        auto result = call<PagedResponse<Item>>([](Completion<PagedResponse<Item>> done) {
            NetworkService::requestPaged<Item>("/page", "GET", Params{{"page", 1}, {"page_size", 20}}, readItem, done);
        });
        EXPECT_EQ(outcome<PagedResponse<Item>>(result,
                                               [](const PagedResponse<Item>& p) {
                                                   return std::to_string(p.list.size()) + "/" + std::to_string(p.total);
                                               }),
                  c.expected);
        EXPECT_EQ(backend().requestCount(), 1u) << "a page is asked for once";
    }
}

TEST_F(CarrierTest, PayloadFreeCarrier) {
    struct Case {
        const char* name;
        MockReply reply;
        std::string expected;
    };
    // Any 2xx counts as success unless its body is an envelope with a failure code, so 204 and
    // plain text both pass. Outside 2xx an envelope's code is kept even when it is 0, where the
    // plain carrier puts the status in its place; without an envelope the status becomes the code.
    const std::vector<Case> cases = {
        {"204", MockReply::empty(204), "ok true"},
        {"200 success envelope", MockReply::jsonText(R"({"code":0,"msg":"ok"})"), "ok true"},
        {"200 non-envelope body", MockReply::text("done"), "ok true"},
        // A failure code inside a 2xx reply is a failure.
        {"200 failed envelope", MockReply::jsonText(R"({"code":40001,"msg":"已点赞"})"), "serverError 40001 已点赞"},
        {"200 failed envelope without msg", MockReply::jsonText(R"({"code":2})"), "serverError 2 请求失败"},
        {"400 with code 0", MockReply::jsonText(R"({"code":0,"msg":"参数错误"})", 400), "serverError 0 参数错误"},
        {"400 without body", MockReply::empty(400), "serverError 400 请求失败"},
        {"403 html", MockReply::text("<html/>", 403), "serverError 403 请求失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().on("POST", "/like", c.reply);
        auto result = call<bool>(
            [](Completion<bool> done) { NetworkService::requestSimple("/like", "POST", std::nullopt, done); });
        EXPECT_EQ(outcome<bool>(result, [](const bool& b) { return b ? std::string("true") : "false"; }), c.expected);
    }
}

TEST_F(CarrierTest, IdempotentRequestsAreResentAfterOneTwoAndFourSeconds) {
    // A list of replies is served one per request: three drops use up the three resends and the
    // fourth send gets the record.
    backend().on("GET", "/item",
                 std::vector<MockReply>{MockReply::drop(), MockReply::drop(), MockReply::drop(),
                                        MockReply::envelope({{"id", 8}})});
    std::optional<Result<Item>> result;
    // Started without waiting for the result, because the test has to move the clock while the
    // request is still open.
    NetworkService::request<Item>("/item", "GET", std::nullopt, readItem, [&](Result<Item> r) { result = r; });
    // The arguments are the wait and the number of sends so far. The third call advances past the
    // 4 second wait and so sets off the fourth send, 7 seconds after the first on the test clock.
    expectResendAfter(1, 1);
    expectResendAfter(2, 2);
    expectResendAfter(4, 3);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(outcome<Item>(result, showItem), "ok 8");
    EXPECT_EQ(backend().requestCount(), 4u);
}

TEST_F(CarrierTest, FourTransportFailuresGiveNetworkError) {
    // A single reply answers every request on its route, so all four sends are dropped. DELETE
    // follows the same schedule as GET.
    backend().on("DELETE", "/item", MockReply::drop());
    std::optional<Result<bool>> result;
    NetworkService::requestSimple("/item", "DELETE", std::nullopt, [&](Result<bool> r) { result = r; });
    expectResendAfter(1, 1);
    expectResendAfter(2, 2);
    expectResendAfter(4, 3);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(outcome<bool>(result, [](const bool&) { return std::string(); }), "networkError");
    // Three waits make four sends; with the last one failed too, the error is handed over and
    // nothing more is sent.
    EXPECT_EQ(backend().requestCount(), 4u);
}

TEST_F(CarrierTest, ServerErrorsAreRetriedThenTheLastReplyIsRead) {
    // A 5xx is resent even though its body is a readable envelope. That envelope counts only once
    // the resends are used up.
    backend().on("GET", "/item", MockReply::jsonText(R"({"code":503,"msg":"维护中"})", 503));
    std::optional<Result<Item>> result;
    NetworkService::request<Item>("/item", "GET", std::nullopt, readItem, [&](Result<Item> r) { result = r; });
    expectResendAfter(1, 1);
    expectResendAfter(2, 2);
    expectResendAfter(4, 3);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    // The result comes from the fourth reply itself, so the back end's own text reaches the caller
    // and not a general network error.
    EXPECT_EQ(outcome<Item>(result, showItem), "serverError 503 维护中");
    EXPECT_EQ(backend().requestCount(), 4u);
}

// A POST that may have reached the server (a payment, an order, a message, a gift) is never sent
// twice: not after a dropped connection, not after a 5xx.
TEST_F(CarrierTest, PostThatMayHaveTakenEffectIsNotResent) {
    struct Case {
        const char* name;
        MockReply reply;
        std::string plainExpected;
        std::string simpleExpected;
    };
    // The empty 500 splits the two carriers: the plain one has no body to decode and says so,
    // while the payload-free one builds its error from the status.
    const std::vector<Case> cases = {
        {"dropped after sending", MockReply::drop(), "networkError", "networkError"},
        {"502", MockReply::jsonText(R"({"code":502,"msg":"网关错误"})", 502), "serverError 502 网关错误",
         "serverError 502 网关错误"},
        {"500 without body", MockReply::empty(500), "decodingError", "serverError 500 请求失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().clearRequests();
        backend().on("POST", "/orders", c.reply);
        auto plain = call<Item>([](Completion<Item> done) {
            NetworkService::request<Item>("/orders", "POST", Params{{"amount", 10}}, readItem, done);
        });
        auto simple = call<bool>([](Completion<bool> done) {
            NetworkService::requestSimple("/orders", "POST", Params{{"amount", 10}}, done);
        });
        // Two calls, one on each carrier, with one send apiece. A resend by either would make it
        // three.
        EXPECT_EQ(backend().requestCount(), 2u);
        // The count alone could miss a resend that is still waiting for its time, since the clock
        // stands still here; an empty timer list rules that out.
        EXPECT_FALSE(core::RunLoop::main().nextTimerTime().has_value()) << "no resend is scheduled";
        EXPECT_EQ(outcome<Item>(plain, showItem), c.plainExpected);
        EXPECT_EQ(outcome<bool>(simple, [](const bool&) { return std::string(); }), c.simpleExpected);
    }
}

TEST_F(CarrierTest, PostIsResentWhenTheConnectionWasNeverMade) {
    std::string closedBase;
    {
        // The back end lives just long enough to give its address. Once the block ends nothing
        // answers there, so a connection fails before any byte of the order is sent, which is what
        // makes a resend of a POST harmless.
        testsupport::MockBackend gone;
        closedBase = gone.baseURL();
    }
    NetworkService::setBaseURLOverride(closedBase);
    std::optional<Result<bool>> result;
    NetworkService::requestSimple("/orders", "POST", Params{{"amount", 10}}, [&](Result<bool> r) { result = r; });
    // expectResendAfter() cannot be used, as it counts requests on the fixture's back end and none
    // of these get there. The timers alone show the three resends.
    for (double wait : {1.0, 2.0, 4.0}) {
        ASSERT_TRUE(waitUntil([&] { return core::RunLoop::main().nextTimerTime().has_value(); }));
        EXPECT_DOUBLE_EQ(*core::RunLoop::main().nextTimerTime() - clock->now(), wait);
        advance(wait);
    }
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error().kind(), NetworkError::Kind::networkError);
    // The transport error is optional and has to be present before the flag in it can be read. The
    // flag is what tells this failure from a connection dropped after sending, where a POST is not
    // repeated.
    ASSERT_TRUE(result->error().transportError());
    EXPECT_TRUE(result->error().transportError()->connectionNeverMade);
}
