#pragma once

#include <optional>
#include <string>

namespace core {

// A locale by its identifier ("zh_CN", "en_US_POSIX"). current() is the app's: the one a test set
// with setCurrent(), else the main bundle's development region ("CFBundleDevelopmentRegion" in
// Info.json: an app speaks the language it was made in, whatever the desktop's), else the
// environment's (LC_ALL, LC_MESSAGES, LANG as ICU reads them; a plain "C" or "POSIX" environment
// gives en_US_POSIX).
class Locale {
public:
    explicit Locale(std::string identifier) : identifier_(std::move(identifier)) {}

    static Locale current();
    static void setCurrent(std::optional<Locale> locale);
    static Locale posix() { return Locale("en_US_POSIX"); }

    const std::string& identifier() const { return identifier_; }
    bool operator==(const Locale&) const = default;

private:
    std::string identifier_;
};

} // namespace core
