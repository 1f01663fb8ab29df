/*
 * Reads and writes cart lines and shipping addresses. Most keys are required, while the two yes/no
 * flags are read tolerantly with a fallback of their own, and a cart line nests its product
 * through the product record's reader and writer.
 */
#include "Models/CartModels.h"

Decoded<CartItem> readCartItem(JsonObjectReader& r) {
    CartItem item;
    r.required("id", item.id);
    r.required("product_id", item.productId);
    r.optional("product", item.product, readProductItem);
    r.required("quantity", item.quantity);
    r.required("price", item.price);
    // The fallback is true, matching the struct's starting value: a line without the key counts as
    // ticked.
    r.tolerantFlag("is_selected", item.isSelected, true);
    return r.finish(std::move(item));
}

void writeCartItem(JsonObjectWriter& w, const CartItem& item) {
    w.always("id", item.id);
    w.always("product_id", item.productId);
    w.whenPresent("product", item.product, writeProductItem);
    w.always("quantity", item.quantity);
    w.always("price", item.price);
    w.always("is_selected", item.isSelected);
}

Decoded<AddressItem> readAddressItem(JsonObjectReader& r) {
    AddressItem item;
    r.required("id", item.id);
    r.required("name", item.name);
    r.required("phone", item.phone);
    r.required("province", item.province);
    r.required("city", item.city);
    r.required("district", item.district);
    r.required("detail", item.detail);
    // Here the fallback is false, so an address becomes the default one just when the reply says
    // so.
    r.tolerantFlag("is_default", item.isDefault, false);
    return r.finish(std::move(item));
}

void writeAddressItem(JsonObjectWriter& w, const AddressItem& item) {
    w.always("id", item.id);
    w.always("name", item.name);
    w.always("phone", item.phone);
    w.always("province", item.province);
    w.always("city", item.city);
    w.always("district", item.district);
    w.always("detail", item.detail);
    w.always("is_default", item.isDefault);
}
