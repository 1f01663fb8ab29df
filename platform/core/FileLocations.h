#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

namespace core {

// The app's folders, each an "orvelanthrium" folder under the XDG base directories:
//   caches     $XDG_CACHE_HOME  (default ~/.cache)
//   app data   $XDG_DATA_HOME   (default ~/.local/share)
//   documents  "Documents" inside the app-data folder
//   temporary  $TMPDIR (default /tmp), one folder per user, mode 0700
// A relative XDG value is ignored, as the XDG rules ask.
//
// ORV_HOME, when set to an absolute path, replaces all of that: the folders become
// $ORV_HOME/caches, $ORV_HOME/data, $ORV_HOME/documents and $ORV_HOME/tmp. Tests point it at a
// private temporary folder so they never touch the user's real files. The environment is read at
// every call, so a test may change ORV_HOME between cases.
//
// Each accessor creates its folder when missing, with every missing parent (~/.local,
// ~/.local/share, ~/.cache...), all readable by the user alone (0700) whatever the umask, and
// narrows a folder of the app found wider; the app's files in them are 0600. Creation failures
// are not reported here: the caller's own file operation then fails and reports. A folder of the
// app's that another user owns is never used: the refusal is logged, and a fresh private folder
// in the temporary folder stands in for it for the rest of the run.
class FileLocations {
public:
    static std::filesystem::path cachesDirectory();
    static std::filesystem::path appDataDirectory();
    static std::filesystem::path documentsDirectory();
    static std::filesystem::path temporaryDirectory();
    // The user's pictures folder, not the app's own: $ORV_HOME/pictures when ORV_HOME is set,
    // otherwise the XDG pictures folder named in user-dirs.dirs, else ~/Pictures. Unlike the
    // others it is not created here: whoever writes there creates it (makeFolders) and reports a
    // failure.
    static std::filesystem::path picturesDirectory();

    // Creates `folder` when missing, and each missing parent, each mode 0700 whatever the umask;
    // folders already there are left as they are. The error of the folder that could not be made.
    static std::error_code makeFolders(const std::filesystem::path& folder);

    // Creates `folder` (makeFolders) when missing and keeps it the user's alone: mode 0700, also
    // when it was found wider. For the app's own folders and those made inside them. A folder
    // another user owns (or a link another user made, or one to such a folder) is refused with an
    // error that names it, and left as it is.
    static std::expected<std::filesystem::path, std::string> privateFolder(std::filesystem::path folder);

    // The folder name used below each base directory.
    static constexpr const char* appFolderName = "orvelanthrium";
};

} // namespace core
