#include "Models/AuthType.h"

#include <array>

namespace {

struct LevelInfo {
    AuthType type;
    const char* rawString;
    const char* displayName;
    std::vector<std::string> requirements;
    std::vector<std::string> benefits;
};

const std::array<LevelInfo, 6>& levels() {
    static const std::array<LevelInfo, 6> table{{
        {AuthType::none, "none", "未认证", {}, {}},
        {AuthType::yellow, "yellow", "黄色认证", {"完成实名认证"}, {"认证标识", "专属头像框"}},
        {AuthType::gold, "gold", "金色认证", {"完成实名认证", "绑定手机号"}, {"黄色认证权益", "优先客服"}},
        {AuthType::purple, "purple", "紫色认证", {"完成金色认证", "开通会员"}, {"紫色认证权益", "专属活动"}},
        {AuthType::red, "red", "红色认证", {"完成紫色认证", "连续活跃30天"}, {"红色认证权益", "平台分红"}},
        {AuthType::blue, "blue", "蓝色认证", {"完成红色认证", "平台特邀用户"}, {"蓝色认证权益", "全站特权"}},
    }};
    return table;
}

const LevelInfo& info(AuthType type) { return levels()[static_cast<size_t>(type)]; }

} // namespace

std::optional<AuthType> authTypeFromRawValue(std::string_view rawValue) {
    // The level names are ASCII, and the one non-ASCII letter that lower-cases to ASCII (the Kelvin
    // sign, to "k") appears in none of them, so ASCII lower-casing decides as a full one would.
    std::string lowered(rawValue);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    for (const LevelInfo& level : levels()) {
        if (level.type != AuthType::none && lowered == level.rawString) return level.type;
    }
    return std::nullopt;
}

const char* rawString(AuthType type) { return info(type).rawString; }

const char* displayName(AuthType type) { return info(type).displayName; }

std::vector<std::string> requirements(AuthType type) { return info(type).requirements; }

std::vector<std::string> benefits(AuthType type) { return info(type).benefits; }
