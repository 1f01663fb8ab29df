/*
 * Plain records for the mall, with a reader and a writer for each. A plain member is demanded or
 * has a fallback when read, while an optional one keeps "not sent" apart from a real value.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Models/Coding/Coding.h"
#include "platform/core/Date.h"

// The catalogue of the goods mall: products bought with money and their categories.

struct ProductItem {
    int64_t id = 0;
    std::string name;
    std::optional<std::string> description;
    double price = 0;
    std::optional<double> originalPrice;
    // Required when read, so 0 in a decoded product was sent as 0.
    int64_t stock = 0;
    std::optional<std::string> coverImage;
    // No value means no list was sent, which differs from an empty list.
    std::optional<std::vector<std::string>> images;
    std::optional<int64_t> categoryId;
    std::optional<std::string> categoryName;
    int64_t salesCount = 0;
    std::optional<int64_t> pointsPrice;
    // False may also mean that the reply had no usable flag.
    bool isHot = false;
    bool isNew = false;
    std::optional<core::Date> createdAt;
};

Decoded<ProductItem> readProductItem(JsonObjectReader& r);
void writeProductItem(JsonObjectWriter& w, const ProductItem& item);

struct ProductCategory {
    int64_t id = 0;
    std::string name;
    std::optional<std::string> icon;
    int64_t sortOrder = 0;
};

Decoded<ProductCategory> readProductCategory(JsonObjectReader& r);
void writeProductCategory(JsonObjectWriter& w, const ProductCategory& category);
