/*
 * Converts membership packages, the member's status and the benefits between JSON objects and
 * records, and names a membership level for display. Readers and writers come in pairs over the
 * same keys. The records differ in strictness: a benefit needs all its fields, while a package and
 * a status allow gaps and read their flag tolerantly.
 */
#include "Models/MembershipModels.h"

// The level, price, duration and bonus points have to be in the reply; their zero initial values
// are not fallbacks.
Decoded<VipPackageItem> readVipPackageItem(JsonObjectReader& r) {
    VipPackageItem item;
    r.required("id", item.id);
    r.required("name", item.name);
    r.required("level", item.level);
    r.required("price", item.price);
    r.optional("original_price", item.originalPrice);
    r.required("duration_days", item.durationDays);
    r.required("points_bonus", item.pointsBonus);
    r.optional("description", item.description);
    // A package without a feature list keeps no value here, and the writer then leaves the key
    // out.
    r.optional("features", item.features);
    r.tolerantFlag("is_popular", item.isPopular, false);
    return r.finish(std::move(item));
}

void writeVipPackageItem(JsonObjectWriter& w, const VipPackageItem& item) {
    w.always("id", item.id);
    w.always("name", item.name);
    w.always("level", item.level);
    w.always("price", item.price);
    w.whenPresent("original_price", item.originalPrice);
    w.always("duration_days", item.durationDays);
    w.always("points_bonus", item.pointsBonus);
    w.whenPresent("description", item.description);
    w.whenPresent("features", item.features);
    w.always("is_popular", item.isPopular);
}

// The flag may be missing, but the level and both day counts may not, even for a user without a
// membership.
Decoded<VipStatusItem> readVipStatusItem(JsonObjectReader& r) {
    VipStatusItem item;
    r.tolerantFlag("is_vip", item.isVip, false);
    r.required("level", item.level);
    r.optional("level_name", item.levelName);
    // The end date is independent of the flag: neither is checked against the other here.
    r.optional("end_at", item.endAt);
    r.optional("package_name", item.packageName);
    r.required("total_days", item.totalDays);
    r.required("remaining_days", item.remainingDays);
    return r.finish(std::move(item));
}

// The card's fixed progress figures are computed by the record and have no keys here.
void writeVipStatusItem(JsonObjectWriter& w, const VipStatusItem& item) {
    w.always("is_vip", item.isVip);
    w.always("level", item.level);
    w.whenPresent("level_name", item.levelName);
    w.whenPresent("end_at", item.endAt);
    w.whenPresent("package_name", item.packageName);
    w.always("total_days", item.totalDays);
    w.always("remaining_days", item.remainingDays);
}

// Takes an optional so that a caller can pass the level of a status it may not have.
std::string vipLevelName(std::optional<int64_t> level) {
    // No level becomes 0 and so shares the default with unknown numbers: nullopt and 6 both give
    // "普通用户", while 3 gives "钻石会员".
    switch (level.value_or(0)) {
    case 1: return "白银会员";
    case 2: return "黄金会员";
    case 3: return "钻石会员";
    case 4: return "星耀会员";
    case 5: return "至尊会员";
    default: return "普通用户";
    }
}

// Unlike a package, a benefit also has to carry its description.
Decoded<VipBenefitItem> readVipBenefitItem(JsonObjectReader& r) {
    VipBenefitItem item;
    r.required("id", item.id);
    r.required("name", item.name);
    r.required("description", item.description);
    r.required("icon", item.icon);
    r.required("min_level", item.minLevel);
    return r.finish(std::move(item));
}

// With no optional member in the record, each key is written every time.
void writeVipBenefitItem(JsonObjectWriter& w, const VipBenefitItem& item) {
    w.always("id", item.id);
    w.always("name", item.name);
    w.always("description", item.description);
    w.always("icon", item.icon);
    w.always("min_level", item.minLevel);
}
