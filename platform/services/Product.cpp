/*
 * Reads the products on sale from a JSON file and formats their prices. load() asks productsFile()
 * for the path on each call, parses the file, then checks an entry before copying it into the
 * result. Each load failure goes through unreadable(), so callers get one kind of error, which
 * carries the file's name without its folder.
 */
#include "platform/services/Product.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "platform/core/AtomicFile.h"
#include "platform/core/Bundle.h"
#include "platform/core/NumberFormatter.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/system/SystemText.h"

namespace services {

namespace {

StoreError unreadable(const std::string& detail) {
    return StoreError::make(StoreError::unknown,
                            ui::systemText("无法读取商品信息: ", "The product list cannot be read: ") + detail);
}

// contains() comes first because operator[] on a const JSON object must not be given a missing
// key.
bool isText(const nlohmann::json& entry, const char* key) { return entry.contains(key) && entry[key].is_string(); }

} // namespace

std::string Product::localizedPrice() const {
    core::NumberFormatter formatter;
    formatter.setNumberStyle(core::NumberFormatter::Style::currency);
    formatter.setCurrencyCode(currencyCode);
    return formatter.format(price);
}

std::filesystem::path ProductCatalogue::productsFile() {
    // An empty setting counts as unset and falls through to the bundled file.
    if (auto chosen = core::UserDefaults::standard().string(productsFileKey); chosen && !chosen->empty()) return *chosen;
    return core::Bundle::main().resourcesDirectory() / (std::string(resourceName) + ".json");
}

std::expected<std::vector<Product>, StoreError> ProductCatalogue::load() {
    const std::filesystem::path file = productsFile();
    const auto text = core::AtomicFile::read(file);
    if (!text) return std::unexpected(unreadable(file.filename().string()));
    // With exceptions off, bad JSON gives a discarded value, which fails the is_array() test
    // below; an empty array passes and yields an empty list.
    const nlohmann::json list = nlohmann::json::parse(*text, nullptr, false);
    if (!list.is_array()) return std::unexpected(unreadable(file.filename().string()));
    std::vector<Product> products;
    for (const nlohmann::json& entry : list) {
        // The order of the tests matters: get<double>() throws on a non-number, so is_number()
        // guards it. A price of 0 passes; -1 fails the whole load.
        const bool wellFormed = entry.is_object() && isText(entry, "identifier") && isText(entry, "title") &&
                                isText(entry, "description") && isText(entry, "currency") && entry.contains("price") &&
                                entry["price"].is_number() && std::isfinite(entry["price"].get<double>()) &&
                                entry["price"].get<double>() >= 0 && !entry["identifier"].get<std::string>().empty();
        if (!wellFormed) return std::unexpected(unreadable(file.filename().string()));
        products.push_back({entry["identifier"].get<std::string>(), entry["title"].get<std::string>(),
                            entry["description"].get<std::string>(), entry["price"].get<double>(),
                            entry["currency"].get<std::string>()});
    }
    return products;
}

} // namespace services
