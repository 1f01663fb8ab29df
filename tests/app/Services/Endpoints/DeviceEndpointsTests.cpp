/*
 * Checks the calls that tie a device to an account: confirming a QR sign-in, reading and saving
 * notification settings, and registering for push. The first two groups run through the shared
 * request and reply table. Push registration takes no completion, so its test starts the call,
 * waits until the mock backend has recorded a request, and then inspects the body.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Services/Endpoints/DeviceEndpoints.h"
#include "Constants/AppConstants.h"
#include "support/OperationTable.h"
#include "RequestShapes.h"

using nlohmann::json;
using requestshapes::noBody;
using requestshapes::withBody;
using testsupport::MockReply;
using Settings = std::map<std::string, int64_t>;

namespace {

class DeviceEndpointsTest : public testsupport::OperationTable {};

// Settings travel as a plain map from name to number, with no record type between the JSON and the
// caller.
TEST_F(DeviceEndpointsTest, QrConfirmationAndNotificationSettings) {
    // Saving an empty map must still send the body {}, not leave the body out. A need_bind_pc of 1
    // is rejected: unlike the post flags elsewhere in these tests, this one does not accept a
    // number.
    runCases({
        expectValue<QrCodeConfirmResponse>(
            "confirm a desktop sign-in", withBody("POST", "/cs/qrcode/confirm", R"({"qr_token":"qr-abc"})"),
            MockReply::envelope({{"status", "Confirmed"}, {"zembra_uid", 42}}),
            [](auto done) { NetworkService::confirmQrCode("qr-abc", done); },
            [](const QrCodeConfirmResponse& reply) {
                EXPECT_TRUE(reply.isConfirmed());
                EXPECT_EQ(reply.zembraUid, 42);
            }),
        expectError<QrCodeConfirmResponse>("a confirmation whose binding flag is a number",
                                           withBody("POST", "/cs/qrcode/confirm", R"({"qr_token":"qr-abc"})"),
                                           MockReply::envelope({{"status", "success"}, {"need_bind_pc", 1}}),
                                           NetworkError::Kind::decodingError,
                                           [](auto done) { NetworkService::confirmQrCode("qr-abc", done); }),
        expectValue<Settings>(
            "notification settings keep their keys", noBody("GET", "/notification/settings"),
            MockReply::envelope({{"system_notification", 1}, {"private_message_notification", 0}}),
            [](auto done) { NetworkService::getNotificationSettings(done); },
            [](const Settings& settings) {
                // The snake_case keys must come back unchanged, and the 0 must stay as an entry.
                // The extra parentheses protect the commas from the macro.
                EXPECT_EQ(settings, (Settings{{"system_notification", 1}, {"private_message_notification", 0}}));
            }),
        expectValue<bool>(
            "save notification settings as the whole body",
            withBody("PUT", "/notification/settings", R"({"system_notification":0,"like_notification":1})"),
            MockReply::envelope(nullptr),
            [](auto done) {
                NetworkService::updateNotificationSettings({{"system_notification", 0}, {"like_notification", 1}},
                                                           done);
            }),
        expectValue<bool>("save no settings sends an empty object", withBody("PUT", "/notification/settings", "{}"),
                          MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::updateNotificationSettings({}, done); }),
    });
}

TEST_F(DeviceEndpointsTest, PushRegistrationSendsFiveTextsAndReportsNothing) {
    // Looked up at run time, so the expected bodies follow a version change without an edit here.
    const std::string appVersion = AppConstants::installedVersion();
    struct Case {
        const char* name;
        MockReply reply;
        // Takes no completion, because pushRegister offers no way to learn the outcome.
        std::function<void()> start;
        // Compared as parsed JSON, so the order of the keys in the sent text does not matter.
        json body;
    };
    // The first row leaves out platform and channel and expects ios and apns. The second names
    // both and gets an error reply, which must not alter what was sent.
    const Case cases[] = {
        {"defaults",
         MockReply::envelope(nullptr),
         [] { NetworkService::pushRegister("0a1b", "device-1"); },
         {{"token", "0a1b"},
          {"device_id", "device-1"},
          {"platform", "ios"},
          {"channel", "apns"},
          {"app_version", appVersion}}},
        {"named platform and channel, refused",
         MockReply::json({{"code", 500}, {"msg", "x"}}, 400),
         [] { NetworkService::pushRegister("ff", "device-2", "linux", "local"); },
         {{"token", "ff"},
          {"device_id", "device-2"},
          {"platform", "linux"},
          {"channel", "local"},
          {"app_version", appVersion}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Without this the second row would find the count already at 1, stop waiting at once and
        // compare the first row's body.
        backend().clearRequests();
        // Has to be in place before the call starts, since the request may reach the backend at
        // any moment after that.
        backend().on("POST", "/push/register", row.reply);
        row.start();
        // The recorded request is the sole sign of progress here, so the test waits on the count
        // instead of on a callback.
        ASSERT_TRUE(waitUntil([this] { return backend().requestCount() == 1; }));
        const auto requests = backend().requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].json(), row.body);
    }
}

} // namespace
