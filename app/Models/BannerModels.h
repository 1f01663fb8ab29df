#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"

// The advertising records: banners of a screen position and cards inserted into a feed.

// One banner. Only the link may be missing. `position` is the place the banner is asked for
// ("home"); a list of banners keeps the order of the reply.
struct BannerAdItem {
    int64_t id = 0;
    std::string title;
    std::string imageUrl;
    std::optional<std::string> linkUrl;
    std::string position;
    int64_t sortOrder = 0;
};

Decoded<BannerAdItem> readBannerAdItem(JsonObjectReader& r);
void writeBannerAdItem(JsonObjectWriter& w, const BannerAdItem& banner);

// One feed advertisement card; unlike a banner it always has a link.
struct FeedAdItem {
    int64_t id = 0;
    std::string title;
    std::string imageUrl;
    std::string linkUrl;
    std::optional<std::string> description;
};

Decoded<FeedAdItem> readFeedAdItem(JsonObjectReader& r);
void writeFeedAdItem(JsonObjectWriter& w, const FeedAdItem& ad);
