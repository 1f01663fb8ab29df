/*
 * Reads a coupon from a reply and writes it back, using the same keys for the members that come
 * from the back end. The local selection is written but not read, so a coupon written and read
 * again comes back unselected.
 */
#include "Models/CouponModels.h"

Decoded<CouponItem> readCouponItem(JsonObjectReader& r) {
    CouponItem item;
    r.required("id", item.id);
    r.required("name", item.name);
    r.required("discount_type", item.discountType);
    r.required("discount_value", item.discountValue);
    r.required("min_amount", item.minAmount);
    r.optional("start_time", item.startTime);
    r.optional("end_time", item.endTime);
    r.tolerantFlag("is_used", item.isUsed, false);
    item.isSelected = false;
    return r.finish(std::move(item));
}

void writeCouponItem(JsonObjectWriter& w, const CouponItem& item) {
    w.always("id", item.id);
    w.always("name", item.name);
    w.always("discount_type", item.discountType);
    w.always("discount_value", item.discountValue);
    w.always("min_amount", item.minAmount);
    // A coupon without a start or end time gets no such key, rather than a null.
    w.whenPresent("start_time", item.startTime);
    w.whenPresent("end_time", item.endTime);
    w.always("is_used", item.isUsed);
    w.always("isSelected", item.isSelected);
}
