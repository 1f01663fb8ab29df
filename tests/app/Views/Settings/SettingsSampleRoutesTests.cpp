/*
 * Signs in to the sample back end and sends it the requests behind desktop sign-in codes, the user
 * profile, the Steam binding and the password change, checking that typed records come back. The
 * value helper gives the decoded answer, empty when there is none, while call keeps the error so
 * that a refusal can be read. Both tests sign in first, and both depend on the order of their
 * requests, because the back end remembers a confirmed code and a changed password.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Models/QRLoginModels.h"
#include "Models/SteamModels.h"
#include "Models/UserModels.h"
#include "Services/Endpoints/AccountEndpoints.h"
#include "Services/Endpoints/CS2Endpoints.h"
#include "Services/Endpoints/DeviceEndpoints.h"
#include "Services/Network/NetworkError.h"
#include "support/SampleBackendTest.h"

namespace {

// What account security and the desktop sign-in scanner ask the sample back end for answers in
// the records they read.
class SettingsSampleRoutesTest : public testsupport::SampleBackendTest {};

TEST_F(SettingsSampleRoutesTest, DesktopSignInCodesAnswerEveryStatusTheScannerShows) {
    signInAsSample();
    struct Case {
        const char* code;
        bool confirmed, expired, invalid;
    };
    // The order counts: the first row confirms cs_qr_demo0002, so the second, sending the same
    // code again in the same session, must be told it is invalid.
    const Case cases[] = {
        {"cs_qr_demo0002", true, false, false},
        {"cs_qr_demo0002", false, false, true},
        {"cs_qr_demoold01", false, true, false},
        {"morvexzembra://cs/login?token=late-expired", false, true, false},
        {"0123456789abcdef0123456789abcdef", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        auto reply = value<QrCodeConfirmResponse>(
            [code = std::string(c.code)](auto done) { NetworkService::confirmQrCode(code, done); });
        // The reply is read through in the next lines, so a missing one has to end the test here.
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->isConfirmed(), c.confirmed) << reply->status;
        EXPECT_EQ(reply->isExpired(), c.expired) << reply->status;
        EXPECT_EQ(reply->isInvalid(), c.invalid) << reply->status;
    }
}

TEST_F(SettingsSampleRoutesTest, TheProfileTheSteamRowAndThePasswordChangeAnswer) {
    signInAsSample();
    auto user = value<UserItem>([](auto done) { NetworkService::getUserProfile(done); });
    ASSERT_TRUE(user);
    EXPECT_TRUE(user->phone && !user->phone->empty());
    EXPECT_TRUE(value<CS2SteamBindInfo>([](auto done) { NetworkService::getCS2SteamBindInfo(done); }));

    auto refused = call<bool>([](auto done) { NetworkService::changePassword("not-the-password", "secret99", done); });
    // Two layers are checked: that an answer came at all, and that the answer is an error, whose
    // text is read next.
    ASSERT_TRUE(refused && !*refused);
    EXPECT_EQ(refused->error().errorDescription(), "原密码错误");
    EXPECT_TRUE(value<bool>([](auto done) { NetworkService::changePassword(samplePassword, "quenvaro2027", done); }));
    // Passing the new password as the old one proves that the change above took hold, and it puts
    // the sample password back.
    EXPECT_TRUE(value<bool>([](auto done) { NetworkService::changePassword("quenvaro2027", samplePassword, done); }));
}

} // namespace
