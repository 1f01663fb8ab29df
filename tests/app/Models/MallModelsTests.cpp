/*
 * Checks how JSON objects become products, categories, cart lines, addresses and coupons, and how
 * those records are written back. Each reading table starts from a valid base object, changes a
 * few members per row and states whether the result still reads. Where success alone says too
 * little, a test reads one object, looks at its fields and passes it through the matching write
 * function, sometimes reading that output again. kProduct is shared by the product test and the
 * cart test, so a change to it affects both.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Models/CartModels.h"
#include "Models/CouponModels.h"
#include "Models/MallModels.h"
#include "RecordCases.h"

using nlohmann::json;
using recordcases::expectReadings;
using recordcases::kAbsent;
using recordcases::patched;
using recordcases::read;
using recordcases::written;

namespace {

// No optional member is present, so a row that adds one tests that member alone. The cart test
// also nests this object inside a line.
const json kProduct = {{"id", 5}, {"name", "键盘"}, {"price", 99}, {"stock", 3}, {"sales_count", 7}};

// A flag of the wrong kind, such as "yes" or a list, leaves the product readable, while a wrong
// kind in the other rows fails it. One bad element is enough: the images ["a", 2] fail the product
// instead of being cut to ["a"].
TEST(MallModelsTest, ProductsReadFlagsLenientlyAndEverythingElseStrictly) {
    expectReadings<ProductItem>(kProduct,
                                {
                                    {"only the required members", json::object(), true},
                                    {"no sales count", {{"sales_count", kAbsent}}, false},
                                    {"price as text", {{"price", "99"}}, false},
                                    {"description as a number", {{"description", 3}}, false},
                                    {"category id as text", {{"category_id", "2"}}, false},
                                    {"an image that is not text", {{"images", json::array({"a", 2})}}, false},
                                    {"unreadable listing date", {{"created_at", "01/05/2024"}}, false},
                                    {"hot as text", {{"is_hot", "yes"}}, true},
                                    {"new as a list", {{"is_new", json::array()}}, true},
                                },
                                readProductItem);
    Decoded<ProductItem> bare = read(kProduct, readProductItem);
    ASSERT_TRUE(bare);
    // The JSON holds the integer 99, so this also shows that whole numbers are accepted for a
    // price.
    EXPECT_EQ(bare->price, 99.0);
    EXPECT_FALSE(bare->images);
    EXPECT_FALSE(bare->pointsPrice);

    // Numbers go in for the flags and an empty list for the images, to check two things at once: 1
    // and 0 come back out as true and false, and an empty list stays distinct from no list.
    Decoded<ProductItem> flagged =
        read(patched(kProduct, {{"is_hot", 1}, {"is_new", 0}, {"images", json::array()}}), readProductItem);
    ASSERT_TRUE(flagged && flagged->images);
    EXPECT_TRUE(flagged->images->empty());
    const json out = written(*flagged, writeProductItem);
    EXPECT_EQ(out["is_hot"], true);
    EXPECT_EQ(out["is_new"], false);
    EXPECT_FALSE(out.contains("original_price"));
    // Reading the written object again shows that the boolean form of the flags means the same as
    // the 1 and 0 they came from.
    Decoded<ProductItem> again = read(out, readProductItem);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isHot);
    EXPECT_FALSE(again->isNew);
}

TEST(MallModelsTest, Categories) {
    // The sort order has no default: null fails just as leaving it out does. The icon may be
    // missing, but a number in its place is an error.
    expectReadings<ProductCategory>({{"id", 1}, {"name", "外设"}, {"sort_order", 0}},
                                    {
                                        {"no icon", json::object(), true},
                                        {"no sort order", {{"sort_order", kAbsent}}, false},
                                        {"sort order null", {{"sort_order", nullptr}}, false},
                                        {"icon as a number", {{"icon", 1}}, false},
                                    },
                                    readProductCategory);
}

// The default here is ticked, unlike the other flags in these tests. Left out, null and text such
// as "no" all fall back to it, so text never unticks a line.
TEST(MallModelsTest, CartLinesAreTickedUnlessTheReplySaysOtherwise) {
    const json base = {{"id", 1}, {"product_id", 5}, {"quantity", 2}, {"price", 10}};
    struct Case {
        json value;
        bool selected;
    };
    // Among numbers just 1 ticks the line; 2 and -1 count as a clear no. The fallback to true is
    // kept for values that are neither a number nor a boolean.
    const Case flags[] = {{kAbsent, true}, {nullptr, true}, {1, true},      {true, true}, {0, false},
                          {2, false},      {-1, false},     {false, false}, {"no", true}};
    for (const Case& c : flags) {
        SCOPED_TRACE(c.value.dump());
        Decoded<CartItem> line = read(patched(base, {{"is_selected", c.value}}), readCartItem);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->isSelected, c.selected);
    }
    // A nested product follows the full product rules, so one without its sales count fails the
    // whole line. A null product is simply none.
    expectReadings<CartItem>(
        base,
        {
            {"product null", {{"product", nullptr}}, true},
            {"a product without its sales count", {{"product", patched(kProduct, {{"sales_count", kAbsent}})}}, false},
            {"quantity as text", {{"quantity", "2"}}, false},
        },
        readCartItem);
    Decoded<CartItem> line = read(patched(base, {{"product", kProduct}}), readCartItem);
    ASSERT_TRUE(line && line->product);
    EXPECT_EQ(line->price, 10.0);
    EXPECT_EQ(written(*line, writeCartItem)["product"]["name"], "键盘");
    // With no product the key is left out of the output instead of being written as null.
    EXPECT_FALSE(written(CartItem{0, 0, std::nullopt, 1, 2.5, true}, writeCartItem).contains("product"));
}

TEST(MallModelsTest, AddressesAndTheirFullText) {
    const json base = {{"id", 2},          {"name", "张三"}, {"phone", "1"},           {"province", "广东省"},
                       {"city", "深圳市"}, {"district", ""}, {"detail", "科技园 1号 "}};
    // The district has to be present but may be empty, so a check for emptiness in the reader
    // would break the first row.
    expectReadings<AddressItem>(base,
                                {
                                    {"empty district", json::object(), true},
                                    {"no district", {{"district", kAbsent}}, false},
                                    {"default as 2", {{"is_default", 2}}, true},
                                },
                                readAddressItem);
    Decoded<AddressItem> address = read(base, readAddressItem);
    ASSERT_TRUE(address);
    EXPECT_FALSE(address->isDefault);
    // The four parts are joined in the order province, city, district, detail, with nothing
    // between them. The empty district adds nothing, and the trailing space of the detail is kept,
    // so no trimming takes place.
    EXPECT_EQ(address->fullAddress(), "广东省深圳市科技园 1号 ");
    // The first element spells out the pair type because the bare braces after it give type
    // deduction nothing to work with. The text "1" falls back to false here, where a cart line's
    // flag would fall back to true.
    for (const auto& [value, isDefault] : {std::pair<json, bool>{1, true}, {true, true}, {"1", false}}) {
        Decoded<AddressItem> read_ = read(patched(base, {{"is_default", value}}), readAddressItem);
        ASSERT_TRUE(read_);
        EXPECT_EQ(read_->isDefault, isDefault) << value.dump();
    }
}

TEST(MallModelsTest, CouponsNeverReadTheirChosenMark) {
    // Both spellings of the mark are set to true in the base, so a reader that picked up either
    // one would fail the isSelected check below.
    const json base = {{"id", 3},           {"name", "n"},        {"discount_type", "amount"}, {"discount_value", 10},
                       {"min_amount", 100}, {"isSelected", true}, {"is_selected", true}};
    expectReadings<CouponItem>(base,
                               {
                                   {"no validity", json::object(), true},
                                   {"end null", {{"end_time", nullptr}}, true},
                                   {"end as a number", {{"end_time", 5}}, false},
                                   {"no type", {{"discount_type", kAbsent}}, false},
                                   {"type null", {{"discount_type", nullptr}}, false},
                                   {"minimum as text", {{"min_amount", "100"}}, false},
                                   {"used as text", {{"is_used", "yes"}}, true},
                               },
                               readCouponItem);
    Decoded<CouponItem> coupon = read(patched(base, {{"is_used", 1}}), readCouponItem);
    ASSERT_TRUE(coupon);
    EXPECT_FALSE(coupon->isSelected);
    EXPECT_TRUE(coupon->isUsed);
    EXPECT_EQ(coupon->discountValue, 10.0);

    // The mark is set by hand and does get written, yet reading that output gives false again. The
    // used state makes the same round trip and survives, which shows that the loss is limited to
    // the mark.
    coupon->isSelected = true;
    const json out = written(*coupon, writeCouponItem);
    EXPECT_EQ(out["isSelected"], true);
    EXPECT_FALSE(out.contains("start_time"));
    Decoded<CouponItem> again = read(out, readCouponItem);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->isSelected);
    EXPECT_TRUE(again->isUsed);
}

// Whether a coupon is used reads leniently: no when the reply leaves it out, sends null or another
// kind, and the coupon still reads; it is always written back.
TEST(MallModelsTest, ACouponsUsedStateIsNoUnlessTheReplySaysYes) {
    // The base leaves out is_used, so the kAbsent row really tests a missing member and the other
    // rows add it.
    const json base = {
        {"id", 3}, {"name", "n"}, {"discount_type", "amount"}, {"discount_value", 10}, {"min_amount", 100}};
    const std::pair<json, bool> cases[] = {
        {1, true},      {true, true}, {0, false},       {2, false},       {-1, false},
        {false, false}, {"1", false}, {nullptr, false}, {kAbsent, false}, {json::array(), false},
    };
    for (const auto& [value, used] : cases) {
        SCOPED_TRACE(value.dump());
        Decoded<CouponItem> coupon = read(patched(base, {{"is_used", value}}), readCouponItem);
        ASSERT_TRUE(coupon);
        EXPECT_EQ(coupon->isUsed, used);
        // The expected output is the base plus the two flags, compared as a whole, so a stray or
        // missing key fails too. nlohmann compares numbers by value, so 10 equals 10.0 whichever
        // form the writer uses.
        json out = base;
        out["is_used"] = used;
        out["isSelected"] = false;
        EXPECT_EQ(written(*coupon, writeCouponItem), out);
    }
}

} // namespace
