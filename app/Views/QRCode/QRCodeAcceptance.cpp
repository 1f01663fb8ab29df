/*
 * Judges texts for the scanner: whether a scanned one is a sign-in code, and what kind of failure
 * a message tells of. The first check measures the length and then tries the patterns until one
 * matches; the second looks for Chinese and English key words. The only state is the set of
 * compiled patterns, built once.
 */
#include "Views/QRCode/QRCodeAcceptance.h"

#include <array>
#include <optional>

#include "platform/core/Regex.h"
#include "platform/core/Text.h"

namespace QRCodeScanner {

namespace {

constexpr std::size_t longestRejectedLength = 9;

// In the order they are tried. The link patterns accept anything after "token=", also nothing.
constexpr std::array<const char*, 4> acceptedForms{
    "^cs_qr_[a-zA-Z0-9]+$",
    "^morvexzembra://cs/login\\?token=",
    "^zembra://qr/cs\\?token=",
    "^[a-fA-F0-9]{32,}$",
};

const std::array<std::optional<core::Regex>, 4>& compiledForms() {
    // Compiled on the first call and kept from then on. A pattern that does not compile leaves its
    // slot empty, and isValidCsQrCode passes over it.
    static const std::array<std::optional<core::Regex>, 4> compiled = [] {
        std::array<std::optional<core::Regex>, 4> forms;
        for (std::size_t index = 0; index < acceptedForms.size(); ++index)
            if (auto regex = core::Regex::make(acceptedForms[index])) forms[index] = std::move(*regex);
        return forms;
    }();
    return compiled;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

} // namespace

bool isValidCsQrCode(std::string_view text) {
    // The length counts before the form does: "cs_qr_ab" fits the first pattern but has 8
    // characters and is refused, while "cs_qr_abcd" has 10 and passes.
    if (core::Text::graphemeCount(text) <= longestRejectedLength) return false;
    for (const std::optional<core::Regex>& form : compiledForms())
        if (form && form->firstMatch(text)) return true;
    return false;
}

FailureKind failureKind(const std::string& message) {
    const std::string lowered = core::Text::lowercased(message);
    if (contains(message, "过期") || contains(lowered, "expired")) return FailureKind::expired;
    if (contains(message, "无效") || contains(lowered, "invalid") || contains(message, "不存在"))
        return FailureKind::invalid;
    return FailureKind::other;
}

} // namespace QRCodeScanner
