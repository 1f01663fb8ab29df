#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Models/Coding/Coding.h"
#include "platform/core/Date.h"

// The paid membership: packages bought from the balance, the member's status and the benefits.

struct VipPackageItem {
    int64_t id = 0;
    std::string name;
    int64_t level = 0;
    double price = 0;
    std::optional<double> originalPrice;
    int64_t durationDays = 0;
    int64_t pointsBonus = 0;
    std::optional<std::string> description;
    std::optional<std::vector<std::string>> features;
    bool isPopular = false;
};

Decoded<VipPackageItem> readVipPackageItem(JsonObjectReader& r);
void writeVipPackageItem(JsonObjectWriter& w, const VipPackageItem& item);

// The user's membership. Whether it is active reads leniently: a reply that leaves it out (or gives
// another kind) means no membership.
struct VipStatusItem {
    bool isVip = false;
    int64_t level = 0;
    std::optional<std::string> levelName;
    std::optional<core::Date> endAt;
    std::optional<std::string> packageName;
    int64_t totalDays = 0;
    int64_t remainingDays = 0;

    // The membership card's progress is fixed: the back end sends no experience figures.
    int64_t exp() const { return 0; }
    int64_t nextLevelExp() const { return 100; }
};

Decoded<VipStatusItem> readVipStatusItem(JsonObjectReader& r);
void writeVipStatusItem(JsonObjectWriter& w, const VipStatusItem& item);

// The screens' name of a membership level: "普通用户" for any level outside 1 to 5, and for no
// status at all.
std::string vipLevelName(std::optional<int64_t> level);

struct VipBenefitItem {
    int64_t id = 0;
    std::string name;
    std::string description;
    std::string icon;
    int64_t minLevel = 0;
};

Decoded<VipBenefitItem> readVipBenefitItem(JsonObjectReader& r);
void writeVipBenefitItem(JsonObjectWriter& w, const VipBenefitItem& item);
