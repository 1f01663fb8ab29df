/*
 * Verifies that a transport error has two texts: a localized one for the user, which follows the
 * current locale, and a technical one that adds the HTTP status and the transport's own message.
 * The locale is set through a static call and affects later lookups, so the test switches it in
 * steps and ends by clearing it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/core/Locale.h"
#include "platform/core/URLError.h"

namespace {

using core::URLError;

// Tests bytes, which is enough here: in UTF-8 the bytes of a Chinese character all lie outside the
// ASCII range and cannot be taken for letters.
bool holdsLatinLetters(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// A user reads the failure in the app's language; the transport's own words stay in the log's text.
TEST(URLErrorTest, TheUserReadsTheAppsLanguageAndTheLogTheTransportsWords) {
    struct Case {
        URLError::Code code;
        const char* chinese;
    };
    const Case cases[] = {
        {URLError::Code::networkConnectionLost, "与服务器的连接已中断"},
        {URLError::Code::timedOut, "服务器响应超时"},
        {URLError::Code::cannotConnectToHost, "无法连接到服务器"},
        {URLError::Code::cannotFindHost, "找不到服务器"},
        {URLError::Code::notConnectedToInternet, "网络未连接"},
        {URLError::Code::secureConnectionFailed, "无法与服务器建立安全连接"},
        {URLError::Code::unknown, "请求失败，原因不明"},
    };
    core::Locale::setCurrent(core::Locale("zh_CN"));
    for (const Case& c : cases) {
        URLError error = URLError::make(c.code, false, "Empty reply from server");
        // The status and the transport's message are both set so that the checks can show them in
        // the technical text and absent from the user's.
        error.httpStatus = 401;
        SCOPED_TRACE(error.technicalDescription());
        EXPECT_EQ(error.localizedDescription(), c.chinese);
        EXPECT_FALSE(holdsLatinLetters(error.localizedDescription()));
        EXPECT_EQ(error.technicalDescription(),
                  std::string(core::describe(c.code)) + " (HTTP 401) (Empty reply from server)");
    }
    core::Locale::setCurrent(core::Locale("en_US"));
    // In English the user's text equals the plain description of the code, without the message
    // "x".
    EXPECT_EQ(URLError::make(URLError::Code::networkConnectionLost, false, "x").localizedDescription(),
              core::describe(URLError::Code::networkConnectionLost));
    // Clears the choice made above, so the lookup below falls back to the default locale.
    core::Locale::setCurrent(std::nullopt);
    EXPECT_EQ(URLError::make(URLError::Code::timedOut, false).localizedDescription(), "服务器响应超时")
        << "the bundle's region, zh_CN, by default";
}

} // namespace
