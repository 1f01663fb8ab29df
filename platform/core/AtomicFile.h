#pragma once

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace core {

// Whole-file reads and crash-safe whole-file writes. A write goes to a fresh temporary file in
// the same folder (created exclusively with mode 0600, then given `mode`), is flushed to disk and
// renamed over the target, so a reader sees the old file or the new one, never a half-written
// one, and the contents are never readable beyond `mode` at any moment.
class AtomicFile {
public:
    // The app's files are its user's alone unless a caller asks for more.
    static std::error_code write(const std::filesystem::path& path, std::string_view contents, mode_t mode = 0600);
    // Narrows an existing regular file of this user to 0600 when it is readable by others (files
    // written before their mode was kept private).
    static void keepPrivate(const std::filesystem::path& path);
    // Why a file could not be read.
    enum class ReadFailure {
        // There is no file at the path: callers start with their defaults.
        missing,
        // There is something (a folder, a file without read permission, a failing disk): callers
        // start with their defaults too, but must not take it for a missing file and write over
        // what they could not read.
        unreadable,
    };
    // The whole file, or why not. An unreadable file is logged, once per path and process.
    static std::expected<std::string, ReadFailure> readFile(const std::filesystem::path& path);
    // The whole file; absent when it does not exist or cannot be read. Never throws.
    static std::optional<std::string> read(const std::filesystem::path& path);
    // Renames a damaged file to "<name>.corrupt" (replacing an older one) so that it can be looked
    // at later while the program starts over without it.
    static void moveAside(const std::filesystem::path& path);
};

} // namespace core
