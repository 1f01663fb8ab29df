/*
 * Fetches the creator help page from the sample back end through the shared URL session, and
 * expects status 200 and an HTML page with the help centre's title. The answer comes
 * asynchronously, so the handler fills a shared result that the test waits for.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/core/HTTPURLResponse.h"
#include "platform/core/URL.h"
#include "platform/core/URLRequest.h"
#include "platform/core/URLSession.h"
#include "support/SampleBackendTest.h"

namespace {

class CreatorSampleRoutesTest : public testsupport::SampleBackendTest {};

// The dashboard's help link opens the back end's own "/cs/help/creator" in the browser.
TEST_F(CreatorSampleRoutesTest, TheHelpLinkOpensAPage) {
    struct Page {
        std::optional<int> status;
        std::string type;
        std::string body;
    };
    // The outer optional is empty until the handler has run; the inner status is empty when no
    // response came, so a failed request still ends the wait. Shared ownership keeps the result
    // alive if the handler runs after the test gave up.
    auto page = std::make_shared<std::optional<Page>>();
    core::URLRequest request(*core::URL::parse(backend().origin() + "/cs/help/creator"));
    core::URLSession::shared()
        .dataTask(request,
                  [page](std::optional<std::string> data, std::optional<core::HTTPURLResponse> response,
                         std::optional<core::URLError>) {
                      *page = Page{response ? std::optional(response->statusCode) : std::nullopt,
                                   response ? response->value("Content-Type").value_or("") : "", data.value_or("")};
                  })
        ->resume();
    ASSERT_TRUE(waitUntil([page] { return page->has_value(); }));
    EXPECT_EQ((*page)->status, 200);
    EXPECT_NE((*page)->type.find("text/html"), std::string::npos) << (*page)->type;
    EXPECT_NE((*page)->body.find("创作者帮助中心"), std::string::npos);
}

} // namespace
