/*
 * Converts wallpapers and their categories to and from JSON, and applies the answer to a like or
 * unlike to a wallpaper already in memory. Fields with a default are written unconditionally, so a
 * like_count missing from the input comes out as 0 when the record is written again.
 */
#include "Models/WallpaperModels.h"

#include <algorithm>
#include <utility>

void WallpaperItem::likeAnswered(const std::map<std::string, bool>& reply) {
    const auto answered = reply.find("liked");
    const bool liked = answered != reply.end() ? answered->second : !isLiked;
    // Compares with the old state, so it has to run before isLiked is overwritten. From not liked
    // with 4 likes, an answer of true gives 5, and the same answer again leaves 5. A liked
    // wallpaper whose count is a stale 0 stays at 0 when unliked, not -1.
    if (liked != isLiked) likeCount = liked ? likeCount + 1 : std::max<int64_t>(likeCount - 1, 0);
    isLiked = liked;
}

Decoded<WallpaperItem> readWallpaperItem(JsonObjectReader& r) {
    WallpaperItem wallpaper;
    r.required("id", wallpaper.id);
    r.defaulted("title", wallpaper.title, "");
    r.optional("description", wallpaper.description);
    r.defaulted("image_url", wallpaper.imageUrl, "");
    r.optional("thumb_url", wallpaper.thumbUrl);
    r.optional("category", wallpaper.category);
    r.optional("resolution", wallpaper.resolution);
    r.defaulted("like_count", wallpaper.likeCount, 0);
    r.defaulted("download_count", wallpaper.downloadCount, 0);
    r.strictFlag("is_liked", wallpaper.isLiked, false);
    return r.finish(std::move(wallpaper));
}

void writeWallpaperItem(JsonObjectWriter& w, const WallpaperItem& wallpaper) {
    w.always("id", wallpaper.id);
    w.always("title", wallpaper.title);
    w.whenPresent("description", wallpaper.description);
    w.always("image_url", wallpaper.imageUrl);
    w.whenPresent("thumb_url", wallpaper.thumbUrl);
    w.whenPresent("category", wallpaper.category);
    w.whenPresent("resolution", wallpaper.resolution);
    w.always("like_count", wallpaper.likeCount);
    w.always("download_count", wallpaper.downloadCount);
    w.always("is_liked", wallpaper.isLiked);
}

Decoded<WallpaperCategoryItem> readWallpaperCategoryItem(JsonObjectReader& r) {
    WallpaperCategoryItem category;
    r.required("id", category.id);
    r.required("name", category.name);
    r.optional("icon", category.icon);
    // Required here, whereas a wallpaper's own counts fall back to 0.
    r.required("count", category.count);
    return r.finish(std::move(category));
}

void writeWallpaperCategoryItem(JsonObjectWriter& w, const WallpaperCategoryItem& category) {
    w.always("id", category.id);
    w.always("name", category.name);
    w.whenPresent("icon", category.icon);
    w.always("count", category.count);
}
