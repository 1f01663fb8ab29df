#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// A 128-bit universally unique identifier.
class UUID {
public:
    // A random (version 4) UUID from the system's random source.
    static UUID random();
    // Reads the 36-character form with hyphens, in either case.
    static std::optional<UUID> parse(std::string_view text);

    explicit UUID(const std::array<uint8_t, 16>& bytes) : bytes_(bytes) {}

    // "E621E1F8-C36C-495A-93FC-0C247A3E6E5F": upper-case hexadecimal, groups of 8-4-4-4-12.
    std::string uuidString() const;
    const std::array<uint8_t, 16>& bytes() const { return bytes_; }
    bool operator==(const UUID&) const = default;

private:
    std::array<uint8_t, 16> bytes_;
};

} // namespace core
