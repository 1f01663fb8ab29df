#pragma once

#include <functional>
#include <string>

namespace WallpaperLibrary {

// Puts a wallpaper's picture into the user's photo album: a plain download of its address (http
// and https only, no credentials), decoded and written as a new file. The completion runs once on
// the main queue with whether the picture was saved (no address, a failed download, bytes that are
// no picture or an album that cannot be written all give false).
void savePicture(const std::string& address, std::function<void(bool saved)> completion);

} // namespace WallpaperLibrary
