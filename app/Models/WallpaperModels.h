#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"

// The wallpaper library: wallpapers and the library's categories.

// One wallpaper. Only "id" is required: title and image address default to empty text, the counts
// to 0 and the like state to no.
struct WallpaperItem {
    int64_t id = 0;
    std::string title;
    std::optional<std::string> description;
    std::string imageUrl;
    std::optional<std::string> thumbUrl;
    std::optional<std::string> category;
    std::optional<std::string> resolution;
    int64_t likeCount = 0;
    int64_t downloadCount = 0;
    bool isLiked = false;

    // The like count the cells show: a wallpaper the user likes counts that like, however far
    // behind the count the reply carried is (a filled heart never stands beside "0").
    int64_t likesCount() const { return isLiked ? std::max<int64_t>(likeCount, 1) : likeCount; }
    // A like or unlike the back end answered: its state under "liked" (without one, the other state
    // than before), and the count moved by one when the state changed, never below 0.
    void likeAnswered(const std::map<std::string, bool>& reply);
};

Decoded<WallpaperItem> readWallpaperItem(JsonObjectReader& r);
void writeWallpaperItem(JsonObjectWriter& w, const WallpaperItem& wallpaper);

// One category of the library; `icon` names a system symbol. Its wire keys are its field names.
struct WallpaperCategoryItem {
    int64_t id = 0;
    std::string name;
    std::optional<std::string> icon;
    int64_t count = 0;
};

Decoded<WallpaperCategoryItem> readWallpaperCategoryItem(JsonObjectReader& r);
void writeWallpaperCategoryItem(JsonObjectWriter& w, const WallpaperCategoryItem& category);
