/*
 * Checks how balance, points and membership records are read from JSON objects and written back.
 * Most tests start from one valid base object and patch a single member for each case, so that a
 * failure points at that member. Two kinds of rule are kept apart: ordinary members fail the
 * record when they have the wrong kind, while the yes/no flags fall back to no. Several records
 * are also written out, to show which members appear and in what form.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Models/MembershipModels.h"
#include "Models/WalletModels.h"
#include "RecordCases.h"

using nlohmann::json;
using recordcases::expectReadings;
using recordcases::kAbsent;
using recordcases::read;
using recordcases::written;

namespace {

// Nothing is filled in for a balance: a missing or null total_spent fails the record instead of
// counting as 0, and points given as the text "300" are not converted.
TEST(WalletModelsTest, BalanceHasNoDefaults) {
    const json base = {{"balance", 12}, {"points", 300}, {"total_recharge", 50.5}, {"total_spent", 38.5}};
    expectReadings<BalanceInfoItem>(base,
                                    {
                                        {"complete", json::object(), true},
                                        {"points as text", {{"points", "300"}}, false},
                                        {"no spending total", {{"total_spent", kAbsent}}, false},
                                        {"spending total null", {{"total_spent", nullptr}}, false},
                                    },
                                    readBalanceInfoItem);
    Decoded<BalanceInfoItem> balance = read(base, readBalanceInfoItem);
    ASSERT_TRUE(balance);
    // The base holds the whole number 12, which reads into the same field as a fraction would.
    EXPECT_EQ(balance->balance, 12.0);
}

// The flag is yes only for 1 and true. Other values, such as 2, -1, the text "1", null or no
// member at all, read as no and leave the product readable.
TEST(WalletModelsTest, PointsProductHotFlagNeverFails) {
    const json base = {{"id", 1}, {"name", "n"}, {"points_price", 100}, {"stock", 5}, {"exchange_count", 2}};
    struct Case {
        json value;
        bool hot;
    };
    const Case flags[] = {{1, true},      {0, false},   {2, false},       {-1, false},     {true, true},
                          {false, false}, {"1", false}, {nullptr, false}, {kAbsent, false}};
    // The base has no is_hot itself, so each pass sees just the value of its own row.
    for (const Case& c : flags) {
        SCOPED_TRACE(c.value.dump());
        Decoded<PointsProductItem> product =
            read(recordcases::patched(base, {{"is_hot", c.value}}), readPointsProductItem);
        ASSERT_TRUE(product);
        EXPECT_EQ(product->isHot, c.hot);
    }
    // The leniency ends with the flag: stock and exchange_count are required, and leaving out
    // either one fails the product.
    expectReadings<PointsProductItem>(
        base, {{"no stock", {{"stock", kAbsent}}, false}, {"no exchange count", {{"exchange_count", kAbsent}}, false}},
        readPointsProductItem);

    Decoded<PointsProductItem> hot = read(recordcases::patched(base, {{"is_hot", 1}}), readPointsProductItem);
    ASSERT_TRUE(hot);
    // The flag came in as the number 1 and goes out as true. The reader takes both forms, so the
    // written object reads back as hot. The description, absent from the base, gets no key.
    const json out = written(*hot, writePointsProductItem);
    EXPECT_EQ(out["is_hot"], true);
    EXPECT_FALSE(out.contains("description"));
    EXPECT_TRUE(read(out, readPointsProductItem)->isHot);
}

// created_at is required and must be text, with or without a time of day; the number 1714523400 is
// refused. related_id may be null, but the text "9" is not turned into a number.
TEST(WalletModelsTest, LedgerEntries) {
    const json base = {{"id", 1},          {"change_type", "earn"},     {"change_amount", 5}, {"balance_after", 10},
                       {"reason", "签到"}, {"created_at", "2024-05-01"}};
    expectReadings<PointsRecordItem>(base,
                                     {
                                         {"date only", json::object(), true},
                                         {"date and time", {{"created_at", "2024-05-01 08:30:00"}}, true},
                                         {"date as a number", {{"created_at", 1714523400}}, false},
                                         {"no date", {{"created_at", kAbsent}}, false},
                                         {"related id null", {{"related_id", nullptr}}, true},
                                         {"related id as text", {{"related_id", "9"}}, false},
                                     },
                                     readPointsRecordItem);
    // Only the sign of the amount decides: change_type stays "earn" in all three passes, yet -5 is
    // no income. 0 is the edge and counts as no income either.
    for (const auto& [amount, income] : {std::pair{5, true}, std::pair{0, false}, std::pair{-5, false}}) {
        Decoded<PointsRecordItem> entry =
            read(recordcases::patched(base, {{"change_amount", amount}}), readPointsRecordItem);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->isIncome(), income) << amount;
    }
}

TEST(MembershipModelsTest, StatusFlagLevelsAndFixedExperience) {
    // There is no is_vip and no end_at here; the flag rows add the one, the reading cases below
    // the other.
    const json base = {{"level", 5}, {"total_days", 30}, {"remaining_days", 3}};
    struct FlagCase {
        json value;
        bool vip;
    };
    // Another kind, null or nothing gives no, and never fails the status; the flag is always written.
    const FlagCase flags[] = {{1, true},      {0, false},       {2, false},       {true, true},
                              {"yes", false}, {nullptr, false}, {kAbsent, false}, {json::array(), false}};
    for (const FlagCase& c : flags) {
        SCOPED_TRACE(c.value.dump());
        Decoded<VipStatusItem> status = read(recordcases::patched(base, {{"is_vip", c.value}}), readVipStatusItem);
        ASSERT_TRUE(status);
        EXPECT_EQ(status->isVip, c.vip);
        // The flag is written as true or false whatever kind it was read from: 1 becomes true, and
        // an empty array or a missing member becomes false. Comparing the whole object also shows
        // that the absent end date gets no key.
        EXPECT_EQ(written(*status, writeVipStatusItem),
                  json({{"is_vip", c.vip}, {"level", 5}, {"total_days", 30}, {"remaining_days", 3}}));
        // The base has no experience members; both figures stay the same for each flag value.
        EXPECT_EQ(status->exp(), 0);
        EXPECT_EQ(status->nextLevelExp(), 100);
    }
    // An end date may be null or a plain day, but empty text is not taken as "no date" and fails
    // the status. The level is not checked against a range when reading, so -1 passes.
    expectReadings<VipStatusItem>(base,
                                  {
                                      {"end date null", {{"end_at", nullptr}}, true},
                                      {"end date as a day", {{"end_at", "2025-01-31"}}, true},
                                      {"end date empty text", {{"end_at", ""}}, false},
                                      {"no total days", {{"total_days", kAbsent}}, false},
                                      {"level -1", {{"level", -1}}, true},
                                  },
                                  readVipStatusItem);
    // 0 and 6 lie just outside the named levels. They, a negative level and no level at all share
    // the ordinary user's name, so the function has an answer even for a level that the reader let
    // through unchecked.
    const std::pair<std::optional<int64_t>, const char*> names[] = {
        {1, "白银会员"}, {3, "钻石会员"},  {5, "至尊会员"},           {0, "普通用户"},
        {6, "普通用户"}, {-1, "普通用户"}, {std::nullopt, "普通用户"}};
    for (const auto& [level, name] : names) EXPECT_EQ(vipLevelName(level), name);
}

TEST(MembershipModelsTest, PackagesAndBenefits) {
    const json base = {{"id", 1},     {"name", "月卡"},      {"level", 1},
                       {"price", 30}, {"duration_days", 30}, {"points_bonus", 0}};
    // One wrong element spoils the list: "a" followed by 1 fails the package. is_popular as the
    // text "1" does not, so this flag is as forgiving as the others.
    expectReadings<VipPackageItem>(base,
                                   {
                                       {"no features", json::object(), true},
                                       {"features with a number", {{"features", json::array({"a", 1})}}, false},
                                       {"popular as text", {{"is_popular", "1"}}, true},
                                   },
                                   readVipPackageItem);
    // Absent features stay absent and do not become an empty list; the full package below shows
    // the other case.
    Decoded<VipPackageItem> bare = read(base, readVipPackageItem);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->features);
    EXPECT_FALSE(bare->originalPrice);
    Decoded<VipPackageItem> full =
        read(recordcases::patched(base, {{"features", json::array()}, {"original_price", 99}}), readVipPackageItem);
    // The package must be there before its features can be asked for, and both before the list is
    // dereferenced.
    ASSERT_TRUE(full && full->features);
    EXPECT_TRUE(full->features->empty());
    EXPECT_EQ(full->originalPrice, 99.0);
    // An empty list is written as an empty array, so it stays distinct from no list on the way out
    // too.
    EXPECT_EQ(written(*full, writeVipPackageItem)["features"], json::array());

    // A benefit has no optional member among those tried: without its icon it does not read.
    expectReadings<VipBenefitItem>({{"id", 1}, {"name", "n"}, {"description", "d"}, {"icon", "i"}, {"min_level", 1}},
                                   {{"complete", json::object(), true}, {"no icon", {{"icon", kAbsent}}, false}},
                                   readVipBenefitItem);
}

} // namespace
