/*
 * Runs the image uploads of NetworkService against a mock back end and checks both the recorded
 * requests and the results handed to the completion. A test first registers its replies with
 * backend().on, then starts the upload through the fixture's upload helper, and only then reads
 * the recorded request. The multipart boundary differs between sends, so expected bodies are built
 * around the one that boundaryOf takes from the Content-Type header. The tests go from exact body
 * bytes through endpoints, reply decoding and token renewal to field text that must not be sent.
 */
#include <gtest/gtest.h>

#include <cctype>

#include <nlohmann/json.hpp>

#include "Services/CacheService.h"
#include "Services/Network/Uploads.h"
#include "platform/core/RunLoop.h"
#include "support/OperationTable.h"

using testsupport::MockReply;

namespace {

// The bytes are chosen to trip text handling: bytes above 0x7F, a CRLF followed by two dashes as
// in a part delimiter, and a NUL in the middle. A body builder that treats the image as a C string
// would lose "tail".
constexpr char rawImage[] = "\xFF\xD8\xFF\xE0\r\n--not-a-boundary\0tail";
// The explicit length keeps the embedded NUL and what follows it; subtracting 1 drops only the
// terminator that the compiler appends.
const std::string imageBytes(rawImage, sizeof rawImage - 1);

// "Boundary-" and an upper-case UUID: hex groups of 8, 4, 4, 4 and 12.
bool isBoundaryForm(const std::string& boundary) {
    const std::string prefix = "Boundary-";
    if (!boundary.starts_with(prefix) || boundary.size() != prefix.size() + 36) return false;
    for (size_t i = 0; i < 36; ++i) {
        const char c = boundary[prefix.size() + i];
        // Each dash follows a group, so the offsets are 8, 8+1+4 = 13, 18 and 23, which leaves 24
        // to 35 for the last twelve digits.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // The cast matters because passing a negative char to isdigit is undefined. Lower-case hex
        // is rejected.
        if (dash ? c != '-' : !(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

class UploadTest : public testsupport::OperationTable {
protected:
    // The outer optional has to be tested before the Result inside it, which is why the tests
    // assert `result && *result` before reading a url or an error.
    std::optional<Result<UploadResultItem>> upload(const std::function<void(Completion<UploadResultItem>)>& start) {
        return call<UploadResultItem>(start);
    }

    // The boundary named by the request's Content-Type header.
    static std::string boundaryOf(const testsupport::RecordedRequest& request) {
        const std::string contentType = request.header("Content-Type").value_or("");
        const std::string prefix = "multipart/form-data; boundary=";
        // This is an EXPECT because the ASSERT macros return without a value and cannot be used in
        // a function that returns a string.
        EXPECT_TRUE(contentType.starts_with(prefix)) << contentType;
        // The min keeps substr from throwing when the header is missing or shorter than the
        // prefix; the result is then an empty boundary.
        return contentType.substr(std::min(prefix.size(), contentType.size()));
    }
};

} // namespace

TEST_F(UploadTest, BodyByteLayout) {
    signIn("tok");
    backend().on("POST", "/upload/image", MockReply::json({{"url", "https://cdn.example/a.jpg"}}));
    auto result = upload([](auto done) { NetworkService::uploadImage(imageBytes, done); });
    ASSERT_TRUE(result && *result);
    EXPECT_EQ((*result)->url, "https://cdn.example/a.jpg");

    const auto sent = backend().requests().back();
    const std::string boundary = boundaryOf(sent);
    EXPECT_TRUE(isBoundaryForm(boundary)) << boundary;
    // The type field comes first, with "general" since this call names no type, then the file
    // part. Every delimiter is two dashes plus the boundary, and the closing one has two more
    // dashes after it. The comparison covers the whole body, so a missing CRLF or a changed part
    // order fails.
    const std::string expected = "--" + boundary + "\r\n" + "Content-Disposition: form-data; name=\"type\"\r\n\r\n" +
                                 "general\r\n" + "--" + boundary + "\r\n" +
                                 "Content-Disposition: form-data; name=\"file\"; filename=\"image.jpg\"\r\n" +
                                 "Content-Type: image/jpeg\r\n\r\n" + imageBytes + "\r\n--" + boundary + "--\r\n";
    EXPECT_EQ(sent.body, expected);
    EXPECT_EQ(sent.header("Authorization"), std::optional<std::string>("Bearer tok"));
}

TEST_F(UploadTest, EndpointsFileNamesAndFields) {
    struct Case {
        const char* name;
        std::string path;
        std::function<void(Completion<UploadResultItem>)> start;
        // The text expected right after the first delimiter. For the avatar and the post image
        // this is already the file part, which shows that no type field precedes it.
        std::string firstPart;
    };
    const std::vector<Case> cases = {
        {"image with a type", "/upload/image",
         [](auto done) { NetworkService::uploadImage("x", "certification", done); },
         "Content-Disposition: form-data; name=\"type\"\r\n\r\ncertification\r\n"},
        {"avatar", "/upload/avatar", [](auto done) { NetworkService::uploadAvatar("x", done); },
         "Content-Disposition: form-data; name=\"file\"; filename=\"avatar.jpg\"\r\n"},
        {"post image", "/upload/post", [](auto done) { NetworkService::uploadPostImage("x", done); },
         "Content-Disposition: form-data; name=\"file\"; filename=\"post_image.jpg\"\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing first makes requests().back() below belong to this case and not to an earlier
        // one.
        backend().clearRequests();
        backend().on("POST", c.path, MockReply::envelope({{"url", "u"}}));
        auto result = upload(c.start);
        ASSERT_TRUE(result && *result);
        const auto sent = backend().requests().back();
        EXPECT_EQ(sent.path, c.path);
        // No case signs in, so the upload has to go out without the header instead of with an
        // empty token.
        EXPECT_FALSE(sent.header("Authorization").has_value());
        EXPECT_TRUE(sent.body.starts_with("--" + boundaryOf(sent) + "\r\n" + c.firstPart)) << sent.body;
    }
}

TEST_F(UploadTest, RepliesAndErrors) {
    struct Case {
        const char* name;
        MockReply reply;
        // Matched as a prefix of the text built below, so an error description may carry further
        // detail after it.
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"bare record", MockReply::json({{"url", "u1"}}), "ok u1 - -"},
        {"envelope with all fields", MockReply::envelope({{"url", "u2"}, {"file_name", "f.jpg"}, {"file_size", 2048}}),
         "ok u2 f.jpg 2048"},
        {"success without data", MockReply::jsonText(R"({"code":0})"), "没有数据返回"},
        {"too large without msg", MockReply::jsonText(R"({"code":413})"), "serverError 413 上传失败"},
        {"failed envelope in a 200", MockReply::jsonText(R"({"code":1,"msg":"格式不支持"})"),
         "serverError 1 格式不支持"},
        {"500 envelope read at once", MockReply::jsonText(R"({"code":500,"msg":"存储失败"})", 500),
         "serverError 500 存储失败"},
        {"html", MockReply::text("<html/>", 502), "数据解析失败"},
        {"dropped", MockReply::drop(), "网络错误"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().clearRequests();
        backend().on("POST", "/upload/avatar", c.reply);
        auto result = upload([](auto done) { NetworkService::uploadAvatar("img", done); });
        ASSERT_TRUE(result);
        // Flattens each outcome into one line: a record gives "ok", url, file name and size with
        // "-" for an absent field, so {"url":"u1"} becomes "ok u1 - -". A server error shows its
        // code and message, other errors their description.
        std::string shown;
        if (*result) {
            const UploadResultItem& item = **result;
            shown = "ok " + item.url + " " + item.fileName.value_or("-") + " " +
                    (item.fileSize ? std::to_string(*item.fileSize) : "-");
        } else if (result->error().kind() == NetworkError::Kind::serverError) {
            shown = "serverError " + std::to_string(result->error().code()) + " " + result->error().message();
        } else {
            shown = result->error().errorDescription();
        }
        EXPECT_TRUE(shown.starts_with(c.expected)) << shown;
        // The dropped connection is left out of this count. The others, HTTP 500 and 502 included,
        // must leave exactly one request.
        if (c.reply.fault == MockReply::Fault::none) {
            EXPECT_EQ(backend().requestCount(), 1u) << "an upload is sent once";
        }
    }
}

TEST_F(UploadTest, RenewedUploadUsesNewTokenAndNewBoundary) {
    signIn("old", "refresh");
    backend().on("POST", "/auth/refresh", MockReply::envelope({{"token", "new"}}));
    // The replies are used in order: the first send gets 401, and the one repeated after the token
    // refresh succeeds.
    backend().on("POST", "/upload/post",
                 std::vector<MockReply>{MockReply::empty(401), MockReply::envelope({{"url", "u"}})});
    auto result = upload([](auto done) { NetworkService::uploadPostImage(imageBytes, done); });
    ASSERT_TRUE(result && *result);
    const auto sends = backend().requests("POST", "/upload/post");
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_EQ(sends[1].header("Authorization"), std::optional<std::string>("Bearer new"));
    EXPECT_NE(boundaryOf(sends[0]), boundaryOf(sends[1]));
    // The repeated body must still hold the complete image, NUL included; find compares by length,
    // not up to a terminator.
    EXPECT_TRUE(sends[1].body.find(imageBytes) != std::string::npos);

    backend().clearRequests();
    // Now every send gets 401. The upload is repeated once and then ends as unauthorized, so two
    // sends are expected and not an endless loop of refreshes.
    backend().on("POST", "/upload/post", MockReply::empty(401));
    result = upload([](auto done) { NetworkService::uploadPostImage(imageBytes, done); });
    ASSERT_TRUE(result);
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error().kind(), NetworkError::Kind::unauthorized);
    EXPECT_EQ(backend().requests("POST", "/upload/post").size(), 2u);
}

TEST_F(UploadTest, FieldTextThatCouldBreakAPartIsRefusedLaterOnTheMainQueue) {
    // A good reply is registered so that a request that did go out would succeed and fail the
    // test.
    backend().on("POST", "/upload/image", MockReply::envelope({{"url", "u"}}));
    // A CRLF could start a new header line, a quote could end the name early and add a parameter,
    // and a bare line feed must be refused as well.
    const char* const types[] = {"a\r\nContent-Type: text/html", "x\"; filename=\"evil.sh", "line\nbreak"};
    for (const char* type : types) {
        SCOPED_TRACE(type);
        std::optional<Result<UploadResultItem>> result;
        bool onMain = false;
        NetworkService::uploadImage("img", type, [&](Result<UploadResultItem> r) {
            onMain = core::RunLoop::isMainThread();
            result = std::move(r);
        });
        EXPECT_FALSE(result.has_value()) << "the refusal must not complete before the call returns";
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
        EXPECT_TRUE(onMain);
        ASSERT_FALSE(*result);
        EXPECT_EQ(result->error().kind(), NetworkError::Kind::unknown);
        // The user reads why in Chinese; the form's own reason goes to the log only.
        EXPECT_EQ(result->error().errorDescription(), "未知错误: 上传内容含有无法发送的字符，未发送");
    }
    // Nothing clears the requests inside the loop, so this zero covers all the field texts
    // together.
    EXPECT_EQ(backend().requestCount(), 0u);
}
