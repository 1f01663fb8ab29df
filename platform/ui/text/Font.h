#pragma once

#include <string>

namespace ui {

enum class FontWeight { UltraLight, Thin, Light, Regular, Medium, Semibold, Bold, Heavy, Black };

// A font of the system family (Noto Sans CJK SC with Noto Color Emoji as fallback) at a size in
// points. Fonts are small values; metrics are read from Pango once per distinct font and cached.
class Font {
public:
    Font() = default;

    static Font systemFont(double pointSize, FontWeight weight = FontWeight::Regular);
    static Font boldSystemFont(double pointSize);
    static Font italicSystemFont(double pointSize);
    // Digits all take the same advance, so counters and timers do not jitter as they change.
    static Font monospacedDigitSystemFont(double pointSize, FontWeight weight = FontWeight::Regular);
    static Font monospacedSystemFont(double pointSize, FontWeight weight = FontWeight::Regular);

    double pointSize() const { return pointSize_; }
    FontWeight weight() const { return weight_; }
    bool isItalic() const { return italic_; }
    bool hasMonospacedDigits() const { return monospacedDigits_; }
    bool isMonospaced() const { return monospaced_; }

    Font withSize(double pointSize) const;
    Font withWeight(FontWeight weight) const;

    // Metrics in points, as the phone reports them: the descender is negative.
    double ascender() const;
    double descender() const;
    double lineHeight() const;
    double capHeight() const;
    double xHeight() const;

    // A Pango font description string ("Noto Sans CJK SC Bold 17px"-like), for the text engine.
    std::string pangoDescription() const;
    // OpenType features this font asks for ("tnum=1" for monospaced digits), or empty.
    std::string fontFeatures() const;

    bool operator==(const Font&) const = default;

private:
    Font(double pointSize, FontWeight weight, bool italic, bool monospacedDigits, bool monospaced);

    double pointSize_ = 17;
    FontWeight weight_ = FontWeight::Regular;
    bool italic_ = false;
    bool monospacedDigits_ = false;
    bool monospaced_ = false;
};

} // namespace ui
