/*
 * Filters text down to web addresses and opens those that pass.
 */
#include "Utils/WebURL.h"

#include "platform/ui/system/Application.h"

std::optional<core::URL> webURL(std::string_view text) {
    std::optional<core::URL> url = core::URL::parse(text);
    // The parse result is tested first, since the later checks dereference it.
    if (!url || (url->scheme() != "http" && url->scheme() != "https") || url->host().empty()) return std::nullopt;
    return url;
}

bool openWebLink(std::string_view text) {
    const std::optional<core::URL> url = webURL(text);
    if (url) ui::Application::shared().open(*url);
    return url.has_value();
}
