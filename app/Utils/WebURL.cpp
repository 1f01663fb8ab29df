#include "Utils/WebURL.h"

std::optional<core::URL> webURL(std::string_view text)
{
    std::optional<core::URL> url = core::URL::parse(text);
    if (!url || (url->scheme() != "http" && url->scheme() != "https") || url->host().empty())
        return std::nullopt;
    return url;
}
