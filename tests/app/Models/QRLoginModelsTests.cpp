/*
 * Checks how a QR login confirmation reply is classified and read, and how the confirm request is
 * written. The status text alone decides whether a reply counts as confirmed, expired or invalid,
 * and a reply may be none of these.
 */
#include <gtest/gtest.h>

#include "Models/QRLoginModels.h"
#include "RecordReading.h"

using namespace recordreading;
using nlohmann::json;

namespace {

TEST(QRLoginModelsTest, StatusIsComparedWholeAndWithoutCase) {
    struct Case {
        const char* status;
        bool confirmed;
        bool expired;
        bool invalid;
    };
    // Case is ignored but nothing is trimmed or matched in part: " confirmed", "confirmed." and
    // "successful" give three times no, as does empty text. A caller therefore has to handle a
    // status that fits no group.
    const Case cases[] = {
        {"CONFIRMED", true, false, false},   {"Success", true, false, false},     {"timeOut", false, true, false},
        {"expired", false, true, false},     {"NOT_FOUND", false, false, true},   {"used", false, false, true},
        {" confirmed", false, false, false}, {"confirmed.", false, false, false}, {"successful", false, false, false},
        {"", false, false, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.status);
        // The four optional members are none, so the answers below can depend on the status alone.
        QrCodeConfirmResponse reply{row.status, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
        EXPECT_EQ(reply.isConfirmed(), row.confirmed);
        EXPECT_EQ(reply.isExpired(), row.expired);
        EXPECT_EQ(reply.isInvalid(), row.invalid);
    }
}

TEST(QRLoginModelsTest, TheBindingFlagIsAPlainBoolean) {
    auto used = readRecord<QrCodeConfirmResponse>(R"({"status":"used"})", readQrCodeConfirmResponse);
    ASSERT_TRUE(used);
    EXPECT_TRUE(used->isInvalid());
    EXPECT_EQ(writtenRecord(*used, writeQrCodeConfirmResponse), json({{"status", "used"}}));

    EXPECT_EQ(
        readRecord<QrCodeConfirmResponse>(R"({"status":"success","need_bind_pc":true})", readQrCodeConfirmResponse)
            ->needBindPc,
        true);
    // A null flag is accepted as none, but 1 is not taken for true, unlike the number flags of
    // other records. The status itself is required.
    expectReadOutcomes<QrCodeConfirmResponse>(readQrCodeConfirmResponse,
                                              {
                                                  {R"({"status":"success","need_bind_pc":null})", true},
                                                  {R"({"status":"success","need_bind_pc":1})", false},
                                                  {R"({"status":"success","zembra_uid":"42"})", false},
                                                  {R"({"need_bind_pc":true})", false},
                                              });
    EXPECT_EQ(writtenRecord(QrCodeConfirmRequest{"qr-abc"}, writeQrCodeConfirmRequest), json({{"qr_token", "qr-abc"}}));
}

} // namespace
