#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/ui/drawing/PixelBuffer.h"

namespace ui {
class View;
class Window;
} // namespace ui

namespace testsupport {

// What a user would call broken on a screen, found on the window as it is laid out now.
struct LayoutFinding {
    enum class Kind {
        CutText,          // the text needs more width or lines than its frame gives, a figure is cut
                          // short or broken across lines, a text box cuts a line in two at its edge
                          // or hides whole lines past it without a fade, or a button's rounded
                          // ends cut into its title
        NoRoom,           // a view with content has a zero or negative size
        OffScreen,        // partly or wholly outside the window or a clipping ancestor (for a scroll
                          // view's content: outside what scrolling brings into sight)
        Overlap,          // text or a control over other text, another control or a box to type
                          // in (text seen through what floats over a list too); a picture or an
                          // opaque view over text; text across the edge of a picture behind it
        BrokenConstraint, // a required constraint the layout pass could not satisfy
        LowContrast,      // text too faint against what is drawn behind it
        Covered,          // text or a control hidden under an opaque view drawn in front of it, in a
                          // scroll view wherever it is scrolled
        UntranslatedWord, // a Latin-letter word in what a user reads, not a name or code of the list
        SmallText,        // text drawn below the smallest size a user reads (10 pt)
        SmallTarget,      // a button that shows only a symbol or picture with less room to tap
                          // than a finger needs (44 x 44 pt)
    };
    Kind kind;
    std::string viewClass; // e.g. "ui::Label"; the constraint's name for BrokenConstraint
    std::string text;      // the text the view shows (or, for a container, the first text in it)
    core::Rect frame;      // in window coordinates
    std::string detail;    // what exactly is wrong, with numbers

    std::string describe() const;
};

const char* kindName(LayoutFinding::Kind kind);

// An accepted finding: only where a screen's design fixes a size that cannot hold its content.
// Matched on kind, view class (a suffix of it: "Label" matches "ui::Label") and text (empty: any;
// ending in "*": any text that starts with what comes before it).
struct LayoutException {
    LayoutFinding::Kind kind;
    const char* viewClass;
    const char* text;
    const char* reason;
};

// The first Latin-letter word in `text` that a user reading Chinese would stumble on: a run of
// letters that is not a code (letters with digits, as "CS2" or "S35", or one capital letter) and not
// among `allowedLatinWords()`. None when there is none.
std::optional<std::string> untranslatedWord(std::string_view text);

// The Latin-letter words a user may read, in one place: the product's and brands' names, game
// names, units and codes. Each with what it is.
struct AllowedWord {
    const char* word;
    const char* what;
};
const std::vector<AllowedWord>& allowedLatinWords();

// The window as drawn already, at `scale` pixels per point: the contrast check reads it instead
// of drawing the window once more.
struct DrawnWindow {
    const ui::PixelBuffer& pixels;
    double scale;
};

// Runs every check over what `window` shows. Findings listed in `layoutExceptions()` are left out.
std::vector<LayoutFinding> checkLayout(ui::Window& window, std::optional<DrawnWindow> drawn = std::nullopt);
// The same, without the exception list (the check's own tests).
std::vector<LayoutFinding> checkLayoutUnfiltered(ui::Window& window, std::optional<DrawnWindow> drawn = std::nullopt);

// The one list of accepted findings, each with its reason.
const std::vector<LayoutException>& layoutExceptions();

// A view drawn over the screen by design (a toast that leaves by itself, a panel that slides up
// over the room): the check takes it as a layer of its own, as it takes a sheet, so what lies under
// it is neither overlapped nor covered by it; its own texts are checked as any. Matched on the
// start of the view's accessibility identifier.
struct LayoutOverlay {
    const char* identifierPrefix;
    const char* reason;
};

// The one list of overlays, each with its reason.
const std::vector<LayoutOverlay>& layoutOverlays();

// True when `view`'s text is drawn where a user can see it: not hidden or transparent on the way
// up, with room for it, at least partly inside the window and its clipping ancestors, and not
// buried under an opaque view drawn in front of it.
bool isTextDrawnVisibly(const ui::View& view, const ui::Window& window);

} // namespace testsupport
