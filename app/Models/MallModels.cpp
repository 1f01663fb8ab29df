/*
 * Converts the mall's products and categories between JSON objects and records. Each record has a
 * reader and a writer that share the same keys, so a key renamed in one must be renamed in the
 * other for a record to survive a round trip. A reader fills a local record field by field and
 * hands it to finish, which yields the decoded result.
 */
#include "Models/MallModels.h"

// Identity, name, price, stock and sales are demanded; the other fields may be left out, the two
// flags falling back to false.
Decoded<ProductItem> readProductItem(JsonObjectReader& r) {
    ProductItem item;
    r.required("id", item.id);
    r.required("name", item.name);
    r.optional("description", item.description);
    r.required("price", item.price);
    r.optional("original_price", item.originalPrice);
    r.required("stock", item.stock);
    r.optional("cover_image", item.coverImage);
    r.optional("images", item.images);
    r.optional("category_id", item.categoryId);
    r.optional("category_name", item.categoryName);
    r.required("sales_count", item.salesCount);
    r.optional("points_price", item.pointsPrice);
    // A flag that is missing or of another kind reads as false, so a badge alone does not cost the
    // product.
    r.tolerantFlag("is_hot", item.isHot, false);
    r.tolerantFlag("is_new", item.isNew, false);
    r.optional("created_at", item.createdAt);
    return r.finish(std::move(item));
}

void writeProductItem(JsonObjectWriter& w, const ProductItem& item) {
    w.always("id", item.id);
    w.always("name", item.name);
    w.whenPresent("description", item.description);
    w.always("price", item.price);
    w.whenPresent("original_price", item.originalPrice);
    w.always("stock", item.stock);
    w.whenPresent("cover_image", item.coverImage);
    w.whenPresent("images", item.images);
    w.whenPresent("category_id", item.categoryId);
    w.whenPresent("category_name", item.categoryName);
    w.always("sales_count", item.salesCount);
    w.whenPresent("points_price", item.pointsPrice);
    // Both flags are written even when reading filled them in: a product received without "is_hot"
    // goes out with it as false.
    w.always("is_hot", item.isHot);
    w.always("is_new", item.isNew);
    w.whenPresent("created_at", item.createdAt);
}

// The icon is the one field a category may lack; the sort order must be given, although the member
// itself starts at 0.
Decoded<ProductCategory> readProductCategory(JsonObjectReader& r) {
    ProductCategory category;
    r.required("id", category.id);
    r.required("name", category.name);
    r.optional("icon", category.icon);
    r.required("sort_order", category.sortOrder);
    return r.finish(std::move(category));
}

void writeProductCategory(JsonObjectWriter& w, const ProductCategory& category) {
    w.always("id", category.id);
    w.always("name", category.name);
    w.whenPresent("icon", category.icon);
    w.always("sort_order", category.sortOrder);
}
