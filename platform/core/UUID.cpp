/*
 * Makes 16-byte identifiers from the operating system's random source and converts them to and
 * from hyphenated text. Parsing and printing share one layout, 8-4-4-4-12 hex digits, but printing
 * gives upper case, so lower-case input comes back changed. Bad text yields nullopt, never an
 * exception.
 */
#include "platform/core/UUID.h"

#include <sys/random.h>

#include <cerrno>
#include <random>

namespace core {

namespace {

void fillRandom(uint8_t* out, size_t size) {
    size_t filled = 0;
    while (filled < size) {
        // getrandom may return fewer bytes than asked for, so the loop goes on from what is
        // filled.
        const ssize_t n = ::getrandom(out + filled, size - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        filled += static_cast<size_t>(n);
    }
    if (filled < size) {
        // getrandom is missing only on very old kernels; random_device still reads the OS source.
        std::random_device device;
        for (; filled < size; ++filled) out[filled] = static_cast<uint8_t>(device());
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isHyphenPosition(size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

} // namespace

UUID UUID::random() {
    std::array<uint8_t, 16> bytes{};
    fillRandom(bytes.data(), bytes.size());
    // The top four bits are replaced and the rest stay random: 0xAB becomes 0x4B.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    // Only the top two bits are fixed here: 0xFF becomes 0xBF.
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return UUID(bytes);
}

std::optional<UUID> UUID::parse(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    std::array<uint8_t, 16> bytes{};
    size_t byte = 0;
    for (size_t i = 0; i < text.size();) {
        if (isHyphenPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        // Each group has an even number of digits, so pairs never straddle a valid hyphen, and the
        // last pair starts at 34, which keeps i + 1 inside the 36 characters.
        const int high = hexValue(text[i]), low = hexValue(text[i + 1]);
        if (high < 0 || low < 0 || isHyphenPosition(i + 1)) return std::nullopt;
        bytes[byte++] = static_cast<uint8_t>(high << 4 | low);
        i += 2;
    }
    return UUID(bytes);
}

std::string UUID::uuidString() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < bytes_.size(); ++i) {
        // These are byte indexes: hyphens after 4, 6, 8 and 10 bytes.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += digits[bytes_[i] >> 4];
        out += digits[bytes_[i] & 0x0F];
    }
    return out;
}

} // namespace core
