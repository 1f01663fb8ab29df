#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"
#include "Models/MallModels.h"

// The mall's checkout: cart lines with their products, and the user's shipping addresses.

// A line is ticked unless the reply says otherwise in an integer or a boolean.
struct CartItem {
    int64_t id = 0;
    int64_t productId = 0;
    std::optional<ProductItem> product;
    int64_t quantity = 0;
    double price = 0;
    bool isSelected = true;
};

Decoded<CartItem> readCartItem(JsonObjectReader& r);
void writeCartItem(JsonObjectWriter& w, const CartItem& item);

struct AddressItem {
    int64_t id = 0;
    std::string name;
    std::string phone;
    std::string province;
    std::string city;
    std::string district;
    std::string detail;
    bool isDefault = false;

    // The four parts run together unchanged, with nothing between them.
    std::string fullAddress() const { return province + city + district + detail; }
};

Decoded<AddressItem> readAddressItem(JsonObjectReader& r);
void writeAddressItem(JsonObjectWriter& w, const AddressItem& item);
