/*
 * Puts a failed sign-in into the Chinese text the user reads, whichever of the two alternatives of
 * SteamSignInError it holds.
 */
#include "Services/SteamBindError.h"

std::string SteamBindError::errorDescription() const {
    switch (kind) {
    case Kind::notConfigured: return "Steam 绑定未配置,请在 xcconfig 中填入 STEAM_OAUTH_REDIRECT 与 STEAM_API_KEY";
    case Kind::invalidRedirect: return "Steam 回调地址不合法";
    case Kind::invalidAuthorizeURL: return "Steam 授权地址构造失败";
    case Kind::noCallbackURL: return "Steam 未返回回调地址";
    case Kind::steamIDNotFound: return "无法从 Steam 返回信息中获取 SteamID";
    case Kind::steamIDParseFailed: return "SteamID 解析失败:" + claimedId;
    case Kind::userCanceled: return "已取消 Steam 授权";
    case Kind::cannotOpenSafari: return "无法打开浏览器进行 Steam 授权";
    case Kind::verificationFailed: return "Steam 授权校验失败,请重试";
    }
    // Reached only when kind holds a value outside the enumerators; the text is then empty.
    return {};
}

std::string localizedDescription(const SteamSignInError& error) {
    return std::visit([](const auto& failure) { return failure.localizedDescription(); }, error);
}
