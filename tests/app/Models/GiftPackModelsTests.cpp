/*
 * Decodes gift packs and claimed codes, checking which JSON key feeds which field and which
 * members are required. A gift pack can hold only its id and may embed a game, which must itself
 * be readable; a claimed code needs its name, code, status and receipt date.
 */
#include <gtest/gtest.h>

#include "Models/GiftPackModels.h"
#include "RecordReading.h"

using namespace recordreading;
using nlohmann::json;

namespace {

TEST(GiftPackModelsTest, GiftPackCountsAndValidityTravelUnderTheirOwnKeys) {
    auto gift = readRecord<GiftItem>(
        R"({"id":1,"codes_count":100,"used_count":30,"total_count":999,"expire_at":"2024-06-01","game":null})",
        readGiftItem);
    ASSERT_TRUE(gift);
    // The total comes from codes_count, so 100 is expected; the 999 under total_count is a decoy
    // that must be ignored and not written back.
    EXPECT_EQ(gift->totalCount, 100);
    EXPECT_EQ(gift->usedCount, 30);
    EXPECT_TRUE(gift->expireTime);
    EXPECT_FALSE(gift->game);
    const json written = writtenRecord(*gift, writeGiftItem);
    EXPECT_EQ(keysOf(written), (std::set<std::string>{"id", "codes_count", "used_count", "expire_at"}));

    EXPECT_EQ(writtenRecord(*readRecord<GiftItem>(R"({"id":1})", readGiftItem), writeGiftItem), json({{"id", 1}}));
    // An embedded game follows its own rules: without an id it fails the whole gift and is not
    // dropped as absent.
    expectReadOutcomes<GiftItem>(readGiftItem, {
                                                   {R"({"id":1,"game":{"name":"原神"}})", false},
                                                   {R"({"id":1,"game":{"id":5,"name":"原神"}})", true},
                                               });
}

TEST(GiftPackModelsTest, AClaimedCodeNeedsItsNameCodeStateAndDate) {
    const char* base = R"({"id":1,"gift_name":"新手礼包","code":"ABC","status":5,"received_at":"2024-05-01"})";
    auto code = readRecord<MyGiftItem>(base, readMyGiftItem);
    ASSERT_TRUE(code);
    // Status 5 passes through unchanged; decoding does not limit the status to a list of known
    // values.
    EXPECT_EQ(code->status, 5);
    EXPECT_EQ(keysOf(writtenRecord(*code, writeMyGiftItem)),
              (std::set<std::string>{"id", "gift_name", "code", "status", "received_at"}));
    // Rows one and two lack the receipt date and the code. The third shows that a null expiry is
    // accepted, since that member is optional.
    expectReadOutcomes<MyGiftItem>(
        readMyGiftItem,
        {
            {R"({"id":1,"gift_name":"g","code":"ABC","status":0})", false},
            {R"({"id":1,"gift_name":"g","code":null,"status":0,"received_at":"2024-05-01"})", false},
            {R"({"id":1,"gift_name":"g","code":"A","status":0,"received_at":"2024-05-01","expire_at":null})", true},
        });
}

} // namespace
