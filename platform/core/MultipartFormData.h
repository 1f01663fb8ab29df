#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// A multipart/form-data body: text fields and file parts in the order added, each opened by
// "--boundary", closed by "--boundary--". Names, values and file names are written as UTF-8
// without escaping, so text holding CR, LF, NUL or a double quote (which could end a header, cut
// a value short at a server that reads C strings, or add a part) is refused.
class MultipartFormData {
public:
    // "Boundary-" followed by a fresh upper-case UUID.
    static std::string makeBoundary();

    explicit MultipartFormData(std::string boundary = makeBoundary());

    // Each returns an error text and adds nothing when an argument is refused.
    std::expected<void, std::string> addField(std::string_view name, std::string_view value);
    std::expected<void, std::string> addFile(std::string_view name, std::string_view fileName,
                                             std::string_view contentType, std::string_view bytes);

    const std::string& boundary() const { return boundary_; }
    // "multipart/form-data; boundary=" followed by the boundary.
    std::string contentType() const;
    // The finished body: every part, then the closing delimiter.
    std::string body() const;

private:
    std::string boundary_;
    std::string parts_;
};

} // namespace core
