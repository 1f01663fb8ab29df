/*
 * Turns banner and feed-card JSON objects into structs and back. A reader fills a local struct key
 * by key and moves it into finish, which gives the result; the matching writer repeats the same
 * keys, so a renamed key has to change in both.
 */
#include "Models/BannerModels.h"

#include <utility>

Decoded<BannerAdItem> readBannerAdItem(JsonObjectReader& r) {
    BannerAdItem banner;
    r.required("id", banner.id);
    r.required("title", banner.title);
    r.required("image_url", banner.imageUrl);
    r.optional("link_url", banner.linkUrl);
    r.required("position", banner.position);
    r.required("sort_order", banner.sortOrder);
    return r.finish(std::move(banner));
}

void writeBannerAdItem(JsonObjectWriter& w, const BannerAdItem& banner) {
    w.always("id", banner.id);
    w.always("title", banner.title);
    w.always("image_url", banner.imageUrl);
    w.whenPresent("link_url", banner.linkUrl);
    w.always("position", banner.position);
    w.always("sort_order", banner.sortOrder);
}

Decoded<FeedAdItem> readFeedAdItem(JsonObjectReader& r) {
    FeedAdItem ad;
    r.required("id", ad.id);
    r.required("title", ad.title);
    r.required("image_url", ad.imageUrl);
    // Required, unlike a banner's link: linkUrl is a plain string here and could not tell a
    // missing link from an empty one.
    r.required("link_url", ad.linkUrl);
    r.optional("description", ad.description);
    return r.finish(std::move(ad));
}

void writeFeedAdItem(JsonObjectWriter& w, const FeedAdItem& ad) {
    w.always("id", ad.id);
    w.always("title", ad.title);
    w.always("image_url", ad.imageUrl);
    w.always("link_url", ad.linkUrl);
    w.whenPresent("description", ad.description);
}
