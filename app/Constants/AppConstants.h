#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {
class Bundle;
}

// The program's configuration: the back end's base URL from the bundle, paging, limits, layout
// metrics and the names of the session's keychain items.
namespace AppConstants {

// The API base, ending in "/api/v1" without a trailing slash: the bundle's "BASE_URL" (trimmed,
// one trailing "/" dropped, "/api/v1" appended unless already there), else the built-in default
// with one console line. Computed once per process.
const std::string& baseURL();

inline constexpr const char* defaultBaseURL = "https://api.quenvaro.example/api/v1";

inline constexpr const char* tokenKey = "com.morvexzembra.token";
inline constexpr const char* refreshTokenKey = "com.morvexzembra.refreshToken";
inline constexpr const char* userKey = "com.morvexzembra.user";
inline constexpr const char* ticketKey = "com.morvexzembra.sse.ticket";

inline constexpr int pageSize = 20;
inline constexpr int maxImageCount = 9;
inline constexpr double maxVideoDuration = 60;
inline constexpr double animationDuration = 0.3;
inline constexpr double cornerRadius = 8;
inline constexpr double largeCornerRadius = 12;
inline constexpr double defaultPadding = 16;
inline constexpr double smallPadding = 8;
// Points that make a yuan at checkout, unless the balance reply gives the back end's own rate.
inline constexpr int64_t pointsPerYuan = 100;

// The installed version: the bundle's "CFBundleShortVersionString", else "1.0.0".
std::string installedVersion(const core::Bundle& bundle);
std::string installedVersion();

// The base URL rule applied to a bundle value; nullopt when the value gives none (absent, empty
// or only white space).
std::optional<std::string> normalizeBaseURL(std::optional<std::string_view> bundleValue);

namespace Steam {
// The sign-in's return URL ("STEAM_OAUTH_REDIRECT"), trimmed; empty when absent.
const std::string& oauthRedirect();
// The Web API key ("STEAM_API_KEY"), trimmed; empty when absent. Nothing is built in.
const std::string& apiKey();
// The OpenID 2.0 provider endpoint ("STEAM_OPENID_ENDPOINT", trimmed), else the default.
const std::string& authorizeBase();
inline constexpr const char* defaultAuthorizeBase = "https://steamcommunity.com/openid/login";
// Scheme and host of the Web API ("STEAM_WEB_API_BASE", trimmed, no trailing "/"), else the default.
const std::string& webAPIBase();
inline constexpr const char* defaultWebAPIBase = "https://api.steampowered.com";
// Both set and the key free of the placeholders "REPLACE" and "YOUR_"; worked out at every read.
bool isConfigured();
bool isConfigured(std::string_view oauthRedirect, std::string_view apiKey);
} // namespace Steam

namespace Payment {
inline constexpr bool enableApplePayIAP = true;
inline constexpr bool enableAlipayH5 = false;
inline constexpr bool enableWechatPayH5 = false;
} // namespace Payment

} // namespace AppConstants
