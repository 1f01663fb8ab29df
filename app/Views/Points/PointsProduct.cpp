/*
 * Reads and writes a product of the points mall as a JSON object. Both directions spell out the
 * same six keys, so a key changed in the reader has to change in the writer too, or written
 * products no longer read back.
 */
#include "Views/Points/PointsProduct.h"

#include <utility>

namespace PointsMall {

Decoded<PointsProduct> readPointsProduct(JsonObjectReader& r) {
    PointsProduct product;
    r.required("id", product.id);
    r.required("name", product.name);
    r.required("description", product.description);
    r.required("points", product.points);
    r.required("type", product.type);
    r.optional("image_url", product.imageUrl);
    return r.finish(std::move(product));
}

void writePointsProduct(JsonObjectWriter& w, const PointsProduct& product) {
    w.always("id", product.id);
    w.always("name", product.name);
    w.always("description", product.description);
    w.always("points", product.points);
    w.always("type", product.type);
    w.whenPresent("image_url", product.imageUrl);
}

} // namespace PointsMall
