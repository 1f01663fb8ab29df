/*
 * Reads settings from the main bundle, cleans them up and falls back to built-in defaults where
 * one exists. The URL and Steam getters do this once, on first call, and keep the result in a
 * static, so later bundle changes go unseen. The version is read afresh each time.
 */
#include "Constants/AppConstants.h"

#include <nlohmann/json.hpp>

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"

namespace AppConstants {

namespace {

// Strips ASCII white space at both ends and keeps it inside; text of white space alone becomes
// empty.
std::string trimmed(std::string_view text) {
    constexpr std::string_view whitespace = " \t\n\r\v\f";
    const size_t first = text.find_first_not_of(whitespace);
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(whitespace);
    return std::string(text.substr(first, last - first + 1));
}

std::optional<std::string> bundleText(std::string_view key) {
    const core::Bundle& bundle = core::Bundle::main();
    if (std::optional<std::string> value = bundle.string(key)) return value;
    return std::nullopt;
}

// An absent key and a blank value both come out as an empty string, so callers need a single test.
std::string bundleSetting(std::string_view key) { return trimmed(bundleText(key).value_or(std::string())); }

} // namespace

std::optional<std::string> normalizeBaseURL(std::optional<std::string_view> bundleValue) {
    if (!bundleValue) return std::nullopt;
    std::string text = trimmed(*bundleValue);
    if (text.empty()) return std::nullopt;
    if (text.ends_with('/')) text.pop_back();
    if (!text.ends_with("/api/v1")) text += "/api/v1";
    return text;
}

const std::string& baseURL() {
    static const std::string value = [] {
        std::optional<std::string> fromBundle = bundleText("BASE_URL");
        if (std::optional<std::string> normalized = normalizeBaseURL(fromBundle)) return *normalized;
        // Sits inside the static's initialiser, so the fallback is logged once and not at every
        // read.
        core::systemLog(std::string("[AppConstants] ⚠️ BASE_URL 未在 Info.plist 中注入,回退到 ") +
                        defaultBaseURL);
        return std::string(defaultBaseURL);
    }();
    return value;
}

namespace Steam {

const std::string& oauthRedirect() {
    static const std::string value = bundleSetting("STEAM_OAUTH_REDIRECT");
    return value;
}

const std::string& apiKey() {
    static const std::string value = bundleSetting("STEAM_API_KEY");
    return value;
}

const std::string& authorizeBase() {
    static const std::string value = [] {
        std::string configured = bundleSetting("STEAM_OPENID_ENDPOINT");
        return configured.empty() ? std::string(defaultAuthorizeBase) : configured;
    }();
    return value;
}

const std::string& webAPIBase() {
    static const std::string value = [] {
        std::string configured = bundleSetting("STEAM_WEB_API_BASE");
        while (configured.ends_with('/')) configured.pop_back();
        // Tested after the slashes are removed, so a value made only of slashes also takes the
        // default.
        return configured.empty() ? std::string(defaultWebAPIBase) : configured;
    }();
    return value;
}

// The placeholder search is case-sensitive and looks anywhere in the key, so "YOUR_KEY" counts as
// not configured. The redirect is only checked for being non-empty.
bool isConfigured(std::string_view redirect, std::string_view key) {
    return !redirect.empty() && !key.empty() && key.find("REPLACE") == std::string_view::npos &&
           key.find("YOUR_") == std::string_view::npos;
}

bool isConfigured() { return isConfigured(oauthRedirect(), apiKey()); }

} // namespace Steam

// Used as the bundle gives it, without trimming; only an absent value yields "1.0.0".
std::string installedVersion(const core::Bundle& bundle) {
    return bundle.string("CFBundleShortVersionString").value_or("1.0.0");
}

std::string installedVersion() { return installedVersion(core::Bundle::main()); }

} // namespace AppConstants
