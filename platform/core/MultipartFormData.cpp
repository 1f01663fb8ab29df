/*
 * Builds a multipart body by appending each part, already formatted, to one string. The boundary
 * is fixed at construction because it is written into each part as that part is added, and
 * contentType() must announce the same one. The closing delimiter is added only to the copy that
 * body() returns.
 */
#include "platform/core/MultipartFormData.h"

#include <random>

namespace core {
namespace {

constexpr std::string_view crlf = "\r\n";

// The length 4 is given because the set ends in a NUL, which a view made from the bare literal
// would leave out.
bool breaksHeader(std::string_view text) { return text.find_first_of(std::string_view("\r\n\"\0", 4)) != std::string_view::npos; }

} // namespace

std::string MultipartFormData::makeBoundary() {
    // A version-4 UUID from a per-thread generator seeded by the system's entropy source.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    // Drawn as unsigned because the standard distribution does not allow character types.
    std::uniform_int_distribution<unsigned> byte(0, 255);
    unsigned char bytes[16];
    for (auto& b : bytes) b = static_cast<unsigned char>(byte(generator));
    // The high half of byte 6 becomes the version, 4: 0xAB turns into 0x4B. The next line sets the
    // top two bits of byte 8 to 10, so 0xFF turns into 0xBF.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string uuid;
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the usual groups of 8, 4, 4, 4 and 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) uuid.push_back('-');
        uuid.push_back(digits[bytes[i] >> 4]);
        uuid.push_back(digits[bytes[i] & 0x0F]);
    }
    return "Boundary-" + uuid;
}

MultipartFormData::MultipartFormData(std::string boundary) : boundary_(std::move(boundary)) {}

std::expected<void, std::string> MultipartFormData::addField(std::string_view name, std::string_view value) {
    if (breaksHeader(name)) return std::unexpected("field name holds a line break or a quote");
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        return std::unexpected("field value holds a line break or a NUL");
    }
    if (value.find('"') != std::string_view::npos) return std::unexpected("field value holds a quote");
    parts_ += "--" + boundary_ + std::string(crlf);
    // The second line break makes the empty line that ends the part's headers; the value starts
    // right after it.
    parts_ += "Content-Disposition: form-data; name=\"" + std::string(name) + "\"" + std::string(crlf) + std::string(crlf);
    parts_ += std::string(value) + std::string(crlf);
    return {};
}

std::expected<void, std::string> MultipartFormData::addFile(std::string_view name, std::string_view fileName,
                                                            std::string_view contentType, std::string_view bytes) {
    // All three checks come before the first append, so a refused file leaves no half-written part
    // behind.
    if (breaksHeader(name)) return std::unexpected("field name holds a line break or a quote");
    if (breaksHeader(fileName)) return std::unexpected("file name holds a line break or a quote");
    if (breaksHeader(contentType)) return std::unexpected("content type holds a line break or a quote");
    parts_ += "--" + boundary_ + std::string(crlf);
    parts_ += "Content-Disposition: form-data; name=\"" + std::string(name) + "\"; filename=\"" + std::string(fileName) +
              "\"" + std::string(crlf);
    parts_ += "Content-Type: " + std::string(contentType) + std::string(crlf) + std::string(crlf);
    // The content goes in as it is, line breaks and NULs included. A reader finds its end by the
    // boundary, so the boundary must not occur inside it.
    parts_.append(bytes);
    parts_ += crlf;
    return {};
}

std::string MultipartFormData::contentType() const { return "multipart/form-data; boundary=" + boundary_; }

// parts_ stays open, so more parts can be added after a call and a later call includes them. With
// no parts the body is just the closing delimiter.
std::string MultipartFormData::body() const { return parts_ + "--" + boundary_ + "--" + std::string(crlf); }

} // namespace core
