#include "support/LayoutCheck.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <typeinfo>

#include "platform/render/Snapshot.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/LayoutEngine.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/text/TextLayout.h"
#include "platform/ui/text/TextLines.h"
#include "platform/ui/views/VisualEffectView.h"
#include "platform/ui/views/Window.h"
#include "support/ScreenHarness.h"

namespace testsupport {

namespace {

using core::Rect;

constexpr double tolerance = 1.0;      // points a frame may stray before it counts
constexpr double minimumOverlap = 1.0; // points both ways before two views count as overlapping
constexpr double smallestTextSize = 10; // the app's smallest type size: nothing a user reads is drawn smaller
constexpr double smallestTarget = 44;   // the side of the least room a finger needs to tap something
constexpr double uncoveredEnough = 0.05; // the share of a text or control a bar may still hide at best

std::string className(const ui::View& view) {
    const char* mangled = typeid(view).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                          &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

Rect intersection(const Rect& a, const Rect& b) {
    const double x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    const double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

double area(const Rect& r) { return std::max(r.size.width, 0.0) * std::max(r.size.height, 0.0); }

std::string rectText(const Rect& r) {
    std::ostringstream out;
    out << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << " x " << r.size.height << ")";
    return out.str();
}

std::string points(double value) {
    std::ostringstream out;
    out << std::round(value * 10) / 10 << " pt";
    return out.str();
}

bool isButtonTitleLabel(const ui::View& view) {
    const auto* button = dynamic_cast<const ui::Button*>(view.superview());
    return button && &button->titleLabel() == &view;
}

std::size_t codePoints(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

std::string firstCodePoints(const std::string& text, std::size_t count) {
    std::size_t i = 0, seen = 0;
    for (; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (seen == count) break;
            ++seen;
        }
    }
    return text.substr(0, i);
}

// One view as the walk saw it.
struct Seen {
    ui::View* view = nullptr;
    std::size_t order = 0; // drawing order
    std::size_t layer = 0; // which of the window's top-level views it belongs to
    double alpha = 1;      // product of the alphas on the way down
    Rect frame;            // in the window
    Rect clip;             // what the window and clipping ancestors leave of the screen
    // What a view must stay inside: the clip, but along the axes a scroll view scrolls, its content
    // reaches past the scroll view's edges as far as scrolling brings it into sight.
    Rect bounds;
    const ui::ScrollView* scrollHost = nullptr; // the innermost scroll view around the view
    bool inScrollContent = false;
    bool underControl = false; // part of a control (a button's title, a switch's knob)
    bool ownContent = false;
    bool subtreeContent = false;
    std::optional<std::string> text;
};

// How far a scroll view lets a user move its content, as the lowest and highest offsets along each
// axis: none where scrolling is off, and only as far as its content and insets reach where it is on
// (a pull past the end springs back, so it reveals nothing a user can read).
struct Travel {
    core::Point low, high, now;
};

Travel travelOf(const ui::ScrollView& scroll) {
    const core::Point now = scroll.contentOffset();
    if (!scroll.isScrollEnabled()) return {now, now, now};
    const core::Point low = scroll.minimumContentOffset(), high = scroll.maximumContentOffset();
    return {{std::min(low.x, now.x), std::min(low.y, now.y)}, {std::max(high.x, now.x), std::max(high.y, now.y)}, now};
}

// How far scrolling moves what a scroll view holds across the window, along each axis: the least
// and the most, from where it is now (a list turned upside down, as a chat is, moves its content
// down as its offset grows).
struct Shift {
    double lowX = 0, highX = 0, lowY = 0, highY = 0;
};

Shift shiftOf(const ui::ScrollView& scroll) {
    const Travel travel = travelOf(scroll);
    const core::Point origin = scroll.convertPointTo({0, 0}, nullptr), unit = scroll.convertPointTo({1, 1}, nullptr);
    const double kx = unit.x - origin.x, ky = unit.y - origin.y;
    const double x0 = (travel.now.x - travel.low.x) * kx, x1 = (travel.now.x - travel.high.x) * kx;
    const double y0 = (travel.now.y - travel.low.y) * ky, y1 = (travel.now.y - travel.high.y) * ky;
    return {std::min(x0, x1), std::max(x0, x1), std::min(y0, y1), std::max(y0, y1)};
}

// What the content of a scroll view (its frame in the window) must stay inside: `bounds` narrowed
// to the frame along the axes the content does not scroll, and along the axes it does, what
// scrolling can bring into the frame (rows below the fold, a carousel's next page), no more.
Rect reachableArea(const Rect& bounds, const Rect& frame, const ui::ScrollView& scroll) {
    const Shift shift = shiftOf(scroll);
    const bool sideways = shift.highX > shift.lowX + 0.5;
    const bool upAndDown = shift.highY > shift.lowY + 0.5;
    const double x0 = sideways ? frame.minX() - shift.highX : std::max(bounds.minX(), frame.minX());
    const double x1 = sideways ? frame.maxX() - shift.lowX : std::min(bounds.maxX(), frame.maxX());
    const double y0 = upAndDown ? frame.minY() - shift.highY : std::max(bounds.minY(), frame.minY());
    const double y1 = upAndDown ? frame.maxY() - shift.lowY : std::min(bounds.maxY(), frame.maxY());
    return {x0, y0, std::max(x1 - x0, 0.0), std::max(y1 - y0, 0.0)};
}

// A subview of a scroll view that stays where it is as the content moves: a table's background
// (its empty or failure placeholder) fills what the table shows.
bool staysInPlace(const ui::ScrollView& scroll, const ui::View& subview) {
    const auto* table = dynamic_cast<const ui::TableView*>(&scroll);
    return table && table->backgroundView().get() == &subview;
}

// The scroll view that moves `view` with its content, if its superview is one.
const ui::ScrollView* movingParent(const ui::View& view) {
    const auto* scroll = dynamic_cast<const ui::ScrollView*>(view.superview());
    return scroll && !staysInPlace(*scroll, view) ? scroll : nullptr;
}

bool isOverlay(const ui::View& view) {
    const std::string& id = view.accessibilityIdentifier();
    if (id.empty()) return false;
    return std::ranges::any_of(layoutOverlays(),
                               [&](const LayoutOverlay& overlay) { return id.starts_with(overlay.identifierPrefix); });
}

struct Walk {
    std::vector<Seen> seen;
    std::size_t layers = 0; // the window's top-level views and the overlays in them

    // Walks the window's views, each top-level view a layer of its own.
    void visitWindow(const ui::Window& window) {
        for (const auto& top : window.subviews())
            visit(*top, layers++, window.alpha(), window.bounds(), window.bounds(), nullptr, false);
    }

    void visit(ui::View& view, std::size_t layer, double alpha, Rect clip, Rect bounds,
               const ui::ScrollView* scrollHost, bool underControl) {
        if (view.isHidden() || view.alpha() < 0.01) return;
        if (isOverlay(view)) layer = layers++;
        Seen entry;
        entry.view = &view;
        entry.order = seen.size();
        entry.layer = layer;
        entry.alpha = alpha * view.alpha();
        entry.frame = ScreenHarness::frameInWindow(view);
        entry.clip = clip;
        entry.bounds = bounds;
        entry.scrollHost = scrollHost;
        entry.inScrollContent = scrollHost != nullptr;
        entry.underControl = underControl;
        entry.text = ScreenHarness::text(view);
        if (entry.text && entry.text->empty()) entry.text.reset();
        const bool hasImage = [&] {
            if (const auto* imageView = dynamic_cast<const ui::ImageView*>(&view))
                return imageView->currentImage() != nullptr;
            return false;
        }();
        const bool drawsControl = [&] {
            // A page control with no page to show (or one, when set to hide then) draws nothing.
            if (const auto* pages = dynamic_cast<const ui::PageControl*>(&view)) return pages->showsIndicators();
            return dynamic_cast<const ui::Control*>(&view) != nullptr;
        }();
        entry.ownContent = entry.text.has_value() || hasImage || drawsControl;
        const std::size_t index = seen.size();
        seen.push_back(entry);

        Rect inner = clip;
        Rect innerBounds = bounds;
        Rect fixedBounds = bounds;
        const auto* scroll = dynamic_cast<const ui::ScrollView*>(&view);
        if (view.clipsToBounds()) {
            inner = intersection(inner, entry.frame);
            fixedBounds = intersection(innerBounds, entry.frame);
            innerBounds = scroll ? reachableArea(innerBounds, entry.frame, *scroll) : fixedBounds;
        }
        const bool control = underControl || dynamic_cast<const ui::Control*>(&view) != nullptr;
        bool content = entry.ownContent;
        for (const auto& subview : view.subviews()) {
            const std::size_t before = seen.size();
            if (scroll && staysInPlace(*scroll, *subview))
                visit(*subview, layer, entry.alpha, inner, fixedBounds, scrollHost, control);
            else visit(*subview, layer, entry.alpha, inner, innerBounds, scroll ? scroll : scrollHost, control);
            if (seen.size() > before && seen[before].subtreeContent) content = true;
        }
        seen[index].subtreeContent = content;
    }
};

bool isAncestor(const ui::View& ancestor, const ui::View& view) {
    for (const ui::View* up = view.superview(); up; up = up->superview()) {
        if (up == &ancestor) return true;
    }
    return false;
}

// The text a label draws, as laid out in its frame.
ui::TextLayout labelLayout(const ui::Label& label, std::optional<double> width) {
    ui::TextLayout layout;
    if (const auto attributed = label.attributedText()) layout.setText(*attributed);
    else layout.setText(label.text());
    layout.setFont(label.font().withSize(label.drawnFontSize()));
    layout.setLineBreakMode(label.lineBreakMode());
    layout.setNumberOfLines(label.numberOfLines());
    layout.setWidth(width);
    return layout;
}

// Where the glyphs of a text view are, in the window: a label's text is centred vertically and
// aligned along its line; other views count with their whole frame.
Rect drawnRect(const Seen& seen) {
    const auto* label = dynamic_cast<const ui::Label*>(seen.view);
    if (!label) return seen.frame;
    const Rect b = label->bounds();
    const ui::TextLayout layout = labelLayout(*label, b.size.width);
    const double h = std::min(layout.size().height, b.size.height);
    const double w = std::min(layout.size().width, b.size.width);
    double x = b.origin.x;
    switch (label->textAlignment()) {
    case ui::TextAlignment::Center: x += (b.size.width - w) / 2; break;
    case ui::TextAlignment::Right: x += b.size.width - w; break;
    default: break;
    }
    const Rect local{x, b.origin.y + (b.size.height - h) / 2, w, h};
    return label->convertRectTo(local, nullptr);
}

bool isInEnabledControl(const ui::View& view) {
    for (const ui::View* up = view.superview(); up; up = up->superview()) {
        if (const auto* control = dynamic_cast<const ui::Control*>(up)) return control->isEnabled();
    }
    return true;
}

// The fill a symbol sits on when it is a tile made for it: the nearest view on the way up (the
// symbol's own included) with a fill of half opacity or more, if it is at most three times the
// symbol's size either way. A page or a card that a symbol merely stands on is none.
const ui::View* tileUnder(const ui::View& symbol, const Rect& frame) {
    const double size = std::min(frame.size.width, frame.size.height); // a symbol is drawn square
    for (const ui::View* up = &symbol; up; up = up->superview()) {
        const auto color = up->backgroundColor();
        if (!color || color->resolved(up->effectiveUserInterfaceStyle()).alpha() * up->alpha() < 0.5) continue;
        const Rect tile = ScreenHarness::frameInWindow(*up);
        return tile.size.width <= 3 * size + 0.5 && tile.size.height <= 3 * size + 0.5 ? up : nullptr;
    }
    return nullptr;
}

bool isControlsOwnPart(const ui::View& view) {
    const auto* button = dynamic_cast<const ui::Button*>(view.superview());
    return button && (&button->titleLabel() == &view || &button->imageView() == &view);
}

bool isTextView(const Seen& seen) {
    if (!seen.text) return false;
    return !isButtonTitleLabel(*seen.view);
}

// A box the user types into: a field, or a text view that can be edited, empty or not.
bool isInputArea(const ui::View& view) {
    if (dynamic_cast<const ui::TextField*>(&view)) return true;
    const auto* textView = dynamic_cast<const ui::TextView*>(&view);
    return textView && textView->isEditable();
}

// Text drawn where it lies: a text of its own, or a button's title.
bool drawsText(const Seen& seen) {
    if (isTextView(seen)) return true;
    const auto* button = dynamic_cast<const ui::Button*>(seen.view);
    return button && !button->titleLabel().isHidden() && !button->titleLabel().text().empty();
}

bool hasOpaqueBackground(const Seen& seen) {
    const auto color = seen.view->backgroundColor();
    if (!color) return false;
    return color->resolved(seen.view->effectiveUserInterfaceStyle()).alpha() * seen.alpha >= 0.95;
}

// The page a view lies on: the root view of the nearest screen around it.
const ui::View* pageOf(const ui::View& view) {
    for (const ui::View* up = view.superview(); up; up = up->superview()) {
        if (ui::ViewController::owning(up)) return up;
    }
    return nullptr;
}

// A view that leaves what lies under it unreadable: a fill of half its opacity or more (a panel at
// 90 % hides text as surely as an opaque one), or a blurring material (a glass panel).
bool hidesWhatIsUnder(const Seen& seen) {
    // A dimming or a sheet over the whole screen, or over the whole page of a screen (a loading
    // overlay, a glass sheet), lies over it on purpose, as a layer of its own; only a fill that
    // leaves nothing of it through counts.
    const double clipArea = area(seen.clip);
    const Rect shown = intersection(seen.frame, seen.clip);
    if (clipArea > 0 && area(shown) >= 0.95 * clipArea) return hasOpaqueBackground(seen);
    if (const ui::View* page = pageOf(*seen.view)) {
        const double pageArea = area(intersection(ScreenHarness::frameInWindow(*page), seen.clip));
        if (pageArea > 0 && area(shown) >= 0.95 * pageArea) return hasOpaqueBackground(seen);
    }
    if (const auto* glass = dynamic_cast<const ui::VisualEffectView*>(seen.view); glass && glass->effect())
        return seen.alpha >= 0.5;
    const auto color = seen.view->backgroundColor();
    if (!color) return false;
    return color->resolved(seen.view->effectiveUserInterfaceStyle()).alpha() * seen.alpha >= 0.5;
}

// How much of `target` (a drawn rect) views drawn in front of it hide, and the largest of them: opaque
// views only, or with `anyHiding` every view that hides what is under it.
struct Cover {
    double fraction = 0;
    const Seen* by = nullptr;
};

Cover coverOf(const std::vector<Seen>& seen, const Seen& target, const Rect& drawn, bool sameLayerOnly,
              bool anyHiding = false) {
    Cover best;
    const double whole = area(drawn);
    if (whole <= 0) return best;
    for (std::size_t i = target.order + 1; i < seen.size(); ++i) {
        const Seen& front = seen[i];
        if (sameLayerOnly && front.layer != target.layer) continue;
        if (isAncestor(*front.view, *target.view) || isAncestor(*target.view, *front.view)) continue;
        if (!(anyHiding ? hidesWhatIsUnder(front) : hasOpaqueBackground(front))) continue;
        const double covered = area(intersection(intersection(front.frame, front.clip), drawn)) / whole;
        if (covered > best.fraction) best = {covered, &front};
    }
    return best;
}

// A refresh control waits above a list's content until a pull brings it into sight.
bool revealedByPull(const ui::View& view) {
    for (const ui::View* v = &view; v; v = v->superview()) {
        if (dynamic_cast<const ui::RefreshControl*>(v)) return true;
    }
    return false;
}

// The area of the union of `rects`, each clipped to `within`.
double unionArea(const std::vector<Rect>& rects, const Rect& within) {
    std::vector<Rect> parts;
    std::vector<double> xs, ys;
    for (const Rect& r : rects) {
        const Rect part = intersection(r, within);
        if (area(part) <= 0) continue;
        parts.push_back(part);
        xs.insert(xs.end(), {part.minX(), part.maxX()});
        ys.insert(ys.end(), {part.minY(), part.maxY()});
    }
    std::ranges::sort(xs);
    std::ranges::sort(ys);
    double total = 0;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
            const Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            if (area(cell) <= 0) continue;
            const core::Point middle{cell.minX() + cell.size.width / 2, cell.minY() + cell.size.height / 2};
            if (std::ranges::any_of(parts, [&](const Rect& p) { return p.contains(middle); })) total += area(cell);
        }
    }
    return total;
}

// Content of a scroll view that no scrolling brings wholly out from under what is drawn in front of
// it and does not scroll with it (a tab bar, a bottom bar, a panel): the least share of it that
// stays hidden at any offset a user can scroll to, and the largest view hiding it. None when
// scrolling uncovers all of it somewhere (but a sliver), or when it never comes into the scroll
// view's sight (told as off the screen). A page whose last row ends a little under the tab bar
// keeps that row cut at every offset.
std::optional<Cover> coveredWhereverScrolled(const std::vector<Seen>& seen, const Seen& target) {
    std::vector<const ui::ScrollView*> hosts; // innermost first
    for (const ui::View* v = target.view; v->superview(); v = v->superview()) {
        if (const auto* host = movingParent(*v)) hosts.push_back(host);
    }
    if (hosts.empty()) return std::nullopt;
    const ui::View& outer = *hosts.back();
    const auto outerSeen = std::ranges::find_if(seen, [&](const Seen& s) { return s.view == &outer; });
    if (outerSeen == seen.end()) return std::nullopt;
    const Rect region = intersection(outerSeen->frame, outerSeen->clip);

    std::vector<const Seen*> covers;
    for (std::size_t i = target.order + 1; i < seen.size(); ++i) {
        const Seen& front = seen[i];
        if (front.layer != target.layer || front.view == &outer || isAncestor(outer, *front.view)) continue;
        if (isAncestor(*front.view, *target.view) || !hidesWhatIsUnder(front)) continue;
        if (area(intersection(intersection(front.frame, front.clip), region)) > 0) covers.push_back(&front);
    }
    if (covers.empty()) return std::nullopt;

    // How far scrolling moves the target along each axis, and the moves worth trying: the ends, and
    // those that bring an edge of it to an edge of the scroll view or of a cover.
    double xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
    for (const ui::ScrollView* host : hosts) {
        const Shift shift = shiftOf(*host);
        xLow += shift.lowX;
        xHigh += shift.highX;
        yLow += shift.lowY;
        yHigh += shift.highY;
    }
    const Rect drawn = drawnRect(target);
    std::vector<double> xMoves{xLow, xHigh, std::clamp(0.0, xLow, xHigh)},
        yMoves{yLow, yHigh, std::clamp(0.0, yLow, yHigh)};
    std::vector<Rect> edges{region};
    for (const Seen* cover : covers) edges.push_back(intersection(cover->frame, cover->clip));
    for (const Rect& e : edges) {
        for (const double to : {e.minX(), e.maxX()}) {
            xMoves.push_back(std::clamp(to - drawn.minX(), xLow, xHigh));
            xMoves.push_back(std::clamp(to - drawn.maxX(), xLow, xHigh));
        }
        for (const double to : {e.minY(), e.maxY()}) {
            yMoves.push_back(std::clamp(to - drawn.minY(), yLow, yHigh));
            yMoves.push_back(std::clamp(to - drawn.maxY(), yLow, yHigh));
        }
    }

    std::optional<Cover> least;
    for (const double dx : xMoves) {
        for (const double dy : yMoves) {
            const Rect moved{drawn.minX() + dx, drawn.minY() + dy, drawn.size.width, drawn.size.height};
            const Rect inSight = intersection(moved, region);
            if (area(inSight) <= 0.5) continue;
            std::vector<Rect> hiding;
            const Seen* largest = nullptr;
            double most = 0;
            for (const Seen* cover : covers) {
                const Rect over = intersection(intersection(cover->frame, cover->clip), inSight);
                if (area(over) <= 0) continue;
                hiding.push_back(over);
                if (area(over) > most) {
                    most = area(over);
                    largest = cover;
                }
            }
            const double fraction = unionArea(hiding, inSight) / area(inSight);
            if (fraction <= uncoveredEnough) return std::nullopt;
            if (!least || fraction < least->fraction) least = Cover{fraction, largest};
        }
    }
    return least;
}

// Whether a view of a top-level layer drawn after `target`'s (a sheet, an alert's dimming) lies
// over nearly all of `drawn` with a colour of its own.
bool underLaterLayer(const std::vector<Seen>& seen, const Seen& target, const Rect& drawn) {
    const double whole = area(drawn);
    if (whole <= 0) return false;
    for (std::size_t i = target.order + 1; i < seen.size(); ++i) {
        const Seen& front = seen[i];
        if (front.layer == target.layer) continue;
        const auto color = front.view->backgroundColor();
        if (!color || color->resolved(front.view->effectiveUserInterfaceStyle()).alpha() * front.alpha < 0.05) continue;
        if (area(intersection(intersection(front.frame, front.clip), drawn)) >= 0.95 * whole) return true;
    }
    return false;
}

// ---- contrast -----------------------------------------------------------------------------------

double channel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double luminance(double r, double g, double b) {
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

double contrast(double l1, double l2) {
    if (l1 < l2) std::swap(l1, l2);
    return (l1 + 0.05) / (l2 + 0.05);
}

// One colour a text is drawn in, at its size.
struct Ink {
    ui::Color color;
    ui::Font font;
};

struct TextLook {
    ui::Color color; // the first run's
    ui::Font font = ui::Font::systemFont(17);
    bool lenient = false;  // placeholders and disabled controls need 3:1
    std::vector<Ink> inks; // every run's colour, the first one's included
};

// Each run of `text` that draws something, in its own colour and size, else the view's; a text
// without runs in the view's colour and size.
std::vector<Ink> inksOf(const std::optional<ui::AttributedString>& text, const ui::Color& plain, const ui::Font& font,
                        ui::UserInterfaceStyle style) {
    std::vector<Ink> inks;
    if (text) {
        const std::string& whole = text->string();
        for (const auto& run : text->runs()) {
            const std::size_t from = text->byteOffset(run.range.location);
            const std::size_t to = text->byteOffset(run.range.location + run.range.length);
            const std::string_view part = std::string_view(whole).substr(from, to - from);
            if (part.find_first_not_of(" \t\n") == std::string_view::npos) continue;
            inks.push_back(
                {run.attributes.foregroundColor.value_or(plain).resolved(style), run.attributes.font.value_or(font)});
        }
    }
    if (inks.empty()) inks.push_back({plain.resolved(style), font});
    return inks;
}

std::optional<TextLook> textLook(const Seen& seen) {
    const ui::View& view = *seen.view;
    const auto style = view.effectiveUserInterfaceStyle();
    const auto lookOf = [&](const std::optional<ui::AttributedString>& text, const ui::Color& plain,
                            const ui::Font& font, bool lenient) {
        TextLook look;
        look.inks = inksOf(text, plain, font, style);
        look.color = look.inks.front().color;
        look.font = font;
        look.lenient = lenient;
        return look;
    };
    if (const auto* label = dynamic_cast<const ui::Label*>(&view)) {
        const ui::Font font = label->font().withSize(label->drawnFontSize());
        const bool lenient = !label->isEnabled() || !ScreenHarness::isEnabled(*label->superview());
        // A disabled label draws every run in the one faint colour.
        if (!label->isEnabled()) return lookOf(std::nullopt, ui::Color::tertiaryLabel(), font, lenient);
        return lookOf(label->attributedText(), label->textColor(), font, lenient);
    }
    if (const auto* button = dynamic_cast<const ui::Button*>(&view)) {
        const ui::Label& title = button->titleLabel();
        return lookOf(button->attributedTitle(button->state()), title.textColor(), title.font(), !button->isEnabled());
    }
    if (const auto* field = dynamic_cast<const ui::TextField*>(&view)) {
        // The placeholder in the colour the field draws it: its own runs' colours, else the
        // system's placeholder colour.
        if (field->text().empty())
            return lookOf(field->attributedPlaceholder(), ui::Color::placeholderText(), field->font(), true);
        return lookOf(std::nullopt, field->textColor(), field->font(), !field->isEnabled());
    }
    if (const auto* textView = dynamic_cast<const ui::TextView*>(&view))
        return lookOf(std::nullopt, textView->textColor(), textView->font(), false);
    return std::nullopt;
}

bool isLarge(const ui::Font& font) {
    const bool bold = font.weight() >= ui::FontWeight::Bold;
    return font.pointSize() >= 18 || (bold && font.pointSize() >= 14);
}

// The colour drawn behind the text: the commonest colour in the text's rect that is not the text's
// own; when the text's colour is nearly all there is, that colour.
std::optional<ui::PixelBuffer::Rgba> backgroundBehind(const ui::PixelBuffer& pixels, double scale, const Rect& rect,
                                                      const ui::PixelBuffer::Rgba& textColor,
                                                      const std::vector<Rect>& inFront = {}) {
    const int x0 = std::max(0, static_cast<int>(std::floor(rect.minX() * scale)));
    const int y0 = std::max(0, static_cast<int>(std::floor(rect.minY() * scale)));
    const int x1 = std::min(pixels.width(), static_cast<int>(std::ceil(rect.maxX() * scale)));
    const int y1 = std::min(pixels.height(), static_cast<int>(std::ceil(rect.maxY() * scale)));
    if (x1 - x0 < 2 || y1 - y0 < 2) return std::nullopt;
    std::map<std::uint32_t, int> counts, near;
    int total = 0;
    auto key = [](const ui::PixelBuffer::Rgba& p) {
        return static_cast<std::uint32_t>(p.r >> 2) << 16 | static_cast<std::uint32_t>(p.g >> 2) << 8 |
               static_cast<std::uint32_t>(p.b >> 2);
    };
    const auto hidden = [&](int x, int y) {
        const core::Point at{(x + 0.5) / scale, (y + 0.5) / scale};
        return std::ranges::any_of(inFront, [&](const Rect& r) { return r.contains(at); });
    };
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (!inFront.empty() && hidden(x, y)) continue;
            const auto p = pixels.pixel(x, y);
            ++total;
            const int distance =
                std::abs(p.r - textColor.r) + std::abs(p.g - textColor.g) + std::abs(p.b - textColor.b);
            (distance < 24 ? near : counts)[key(p)]++;
        }
    }
    // Too little of it left in sight to tell what it stands on.
    if (total * 4 < (x1 - x0) * (y1 - y0)) return std::nullopt;
    int farTotal = 0;
    for (const auto& [k, n] : counts) farTotal += n;
    const auto& pool = farTotal * 5 >= total ? counts : near;
    if (pool.empty()) return std::nullopt;
    const auto best =
        std::max_element(pool.begin(), pool.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    const std::uint32_t k = best->first;
    return ui::PixelBuffer::Rgba{static_cast<std::uint8_t>(((k >> 16) & 0x3F) << 2 | 2),
                                 static_cast<std::uint8_t>(((k >> 8) & 0x3F) << 2 | 2),
                                 static_cast<std::uint8_t>((k & 0x3F) << 2 | 2), 255};
}

// How `color` (at `alpha` on the way down) reads against what is drawn behind it in `rect`.
struct Reading {
    double ratio;
    ui::PixelBuffer::Rgba drawn, behind;

    std::string describe(double needed) const {
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, "has contrast %.2f:1 (needs %.1f:1): #%02X%02X%02X on #%02X%02X%02X",
                      ratio, needed, drawn.r, drawn.g, drawn.b, behind.r, behind.g, behind.b);
        return buffer;
    }
};

std::optional<Reading> readAgainstBackground(const ui::PixelBuffer& pixels, double scale, const Rect& rect,
                                             const ui::Color& color, double alpha,
                                             const std::vector<Rect>& inFront = {}) {
    const double a = color.alpha() * alpha;
    // The colour's own pixels are told apart from the background's before it is read.
    const ui::PixelBuffer::Rgba own{static_cast<std::uint8_t>(std::lround(color.red() * 255)),
                                    static_cast<std::uint8_t>(std::lround(color.green() * 255)),
                                    static_cast<std::uint8_t>(std::lround(color.blue() * 255)), 255};
    const auto behind = backgroundBehind(pixels, scale, rect, own, inFront);
    if (!behind) return std::nullopt;
    const double br = behind->r / 255.0, bg = behind->g / 255.0, bb = behind->b / 255.0;
    const double tr = color.red() * a + br * (1 - a), tg = color.green() * a + bg * (1 - a),
                 tb = color.blue() * a + bb * (1 - a);
    const auto byte = [](double c) { return static_cast<std::uint8_t>(std::lround(c * 255)); };
    return Reading{
        contrast(luminance(tr, tg, tb), luminance(br, bg, bb)), {byte(tr), byte(tg), byte(tb), 255}, *behind};
}

// Where pictures and panels drawn in front of a text (its own subviews aside; a toast or a sheet of
// a later layer too) lie over `drawn`.
std::vector<Rect> drawnInFront(const std::vector<Seen>& seen, const Seen& text, const Rect& drawn) {
    std::vector<Rect> fronts;
    for (std::size_t i = text.order + 1; i < seen.size(); ++i) {
        const Seen& front = seen[i];
        if (isAncestor(*text.view, *front.view)) continue;
        const auto* picture = dynamic_cast<const ui::ImageView*>(front.view);
        if (!(picture && picture->currentImage() && front.alpha >= 0.3) && !hidesWhatIsUnder(front)) continue;
        const Rect over = intersection(intersection(front.frame, front.clip), drawn);
        if (area(over) > 0) fronts.push_back(over);
    }
    return fronts;
}

// How a text reads where its glyphs lie: its rect cut into cells of about a glyph each (as wide as
// the type is high, a line tall), each read against what is drawn behind it there; the worst one.
// White text half on the light part of a picture reads badly there, however dark the rest is.
std::optional<Reading> readWhereTheGlyphsLie(const ui::PixelBuffer& pixels, double scale, const Rect& rect,
                                             const Ink& ink, double alpha, const std::vector<Rect>& inFront) {
    const double cellWidth = std::max(ink.font.pointSize(), 4.0);
    const double cellHeight = std::max(ink.font.lineHeight(), 4.0);
    // A remainder narrower than half a cell joins the cell before it.
    const auto cuts = [](double from, double to, double step) {
        std::vector<double> at{from};
        for (double x = from + step; x < to - step / 2; x += step) at.push_back(x);
        at.push_back(to);
        return at;
    };
    const std::vector<double> xs = cuts(rect.minX(), rect.maxX(), cellWidth);
    const std::vector<double> ys = cuts(rect.minY(), rect.maxY(), cellHeight);
    std::optional<Reading> worst;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
            const Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            // What a picture or a panel drawn in front hides is told as an overlap, not read here.
            const auto reading = readAgainstBackground(pixels, scale, cell, ink.color, alpha, inFront);
            if (reading && (!worst || reading->ratio < worst->ratio)) worst = reading;
        }
    }
    return worst;
}

// A glyph laid on a symbol in the symbol's own tint (a badge's mark) is a part of that symbol, not
// text read against it.
bool marksItsSymbol(const std::vector<Seen>& seen, const Seen& text, const Rect& drawn, const ui::Color& textColor) {
    const ui::View* parent = text.view->superview();
    if (!parent) return false;
    for (std::size_t i = 0; i < text.order; ++i) {
        const auto* symbol = dynamic_cast<const ui::ImageView*>(seen[i].view);
        if (!symbol || symbol->superview() != parent || !symbol->currentImage()) continue;
        if (area(intersection(seen[i].frame, drawn)) + 0.5 < area(drawn)) continue;
        if (symbol->tintColor().resolved(symbol->effectiveUserInterfaceStyle()) == textColor) return true;
    }
    return false;
}

// Where the glyphs of a text or a button's title are, in the window.
Rect inkRect(const Seen& seen) {
    if (const auto* button = dynamic_cast<const ui::Button*>(seen.view); button && !button->titleLabel().isHidden()) {
        Seen title = seen;
        title.view = &button->titleLabel();
        return drawnRect(title);
    }
    return drawnRect(seen);
}

// How far the glyphs of a button's one-line title reach past the rounded ends of its shape (a
// fill, a border, a picture behind the title or its clipping), and the corner radius; none where
// they stay inside. The glyphs lie across the title's width, from the baseline up to the height of
// ideographs (0.8 of the type size; capitals for Latin text) and a little below it.
std::optional<std::pair<double, double>> depthIntoRoundedEnds(const ui::Button& button, const Seen& seen) {
    const Rect& frame = seen.frame;
    const double radius = std::min({button.layer().cornerRadius(), frame.size.width / 2, frame.size.height / 2});
    if (radius < 1) return std::nullopt;
    const auto fill = button.backgroundColor();
    const bool shaped = button.clipsToBounds() || button.currentBackgroundImage() || button.layer().borderWidth() > 0 ||
                        (fill && fill->resolved(button.effectiveUserInterfaceStyle()).alpha() >= 0.05);
    if (!shaped) return std::nullopt;
    const ui::Label& title = button.titleLabel();
    const ui::TextLayout layout = labelLayout(title, title.bounds().size.width);
    if (layout.lineCount() != 1) return std::nullopt;
    const Rect line = inkRect(seen);
    const double size = title.drawnFontSize();
    const ui::Font font = title.font().withSize(size);
    const std::string& text = title.text();
    const bool ideographs = std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    const double baseline = line.minY() + layout.firstBaseline();
    const double top = baseline - (ideographs ? 0.8 * size : font.capHeight());
    const double bottom = baseline + (ideographs ? 0.05 * size : 0);
    double deepest = 0;
    for (const double x : {line.minX(), line.maxX()}) {
        for (const double y : {top, bottom}) {
            const double cx = std::clamp(x, frame.minX() + radius, frame.maxX() - radius);
            const double cy = std::clamp(y, frame.minY() + radius, frame.maxY() - radius);
            deepest = std::max(deepest, std::hypot(x - cx, y - cy) - radius);
        }
    }
    if (deepest <= 0.5) return std::nullopt;
    return std::pair{deepest, radius};
}

const ui::View* commonAncestor(const ui::View& a, const ui::View& b) {
    for (const ui::View* up = &a; up; up = up->superview()) {
        if (up == &b || isAncestor(*up, b)) return up;
    }
    return nullptr;
}

// Whether a view drawn after `back` and up to `front` (the front one's own fill included) hides
// what lies under it over all of `rect`: a card, a bar or a panel that `front` stands on.
bool surfaceBetween(const std::vector<Seen>& seen, const Seen& back, const Seen& front, const Rect& rect) {
    for (std::size_t i = back.order + 1; i <= front.order && i < seen.size(); ++i) {
        const Seen& between = seen[i];
        if (between.layer != back.layer || isAncestor(*back.view, *between.view) || !hidesWhatIsUnder(between))
            continue;
        if (area(intersection(intersection(between.frame, between.clip), rect)) >= area(rect) - 0.5) return true;
    }
    return false;
}

// Where two texts that do not scroll together (one in a list, one floating over it) meet with
// nothing between them that hides what lies under it: the list's text reads through the floating
// one (a title on a see-through bar over a card's text). None where they do not meet, or where a
// bar, a panel or the floating text's own fill lies between them there.
std::optional<Rect> textsMeetInSight(const std::vector<Seen>& seen, const Seen& back, const Seen& front) {
    if (!drawsText(back) || !drawsText(front)) return std::nullopt;
    const Rect both = intersection(intersection(inkRect(back), back.clip), intersection(inkRect(front), front.clip));
    if (both.size.width <= minimumOverlap || both.size.height <= minimumOverlap) return std::nullopt;
    if (surfaceBetween(seen, back, front, both)) return std::nullopt;
    return both;
}

// How far from its middle a touch still reaches a button, across and down, as the window answers
// touches: probed a point at a time along the two lines through its middle, out to half of what a
// finger needs each way. None when a touch at its very middle does not reach it.
std::optional<core::Size> roomToTap(ui::Window& window, const ui::Button& button, const Rect& frame) {
    const core::Point middle{frame.minX() + frame.size.width / 2, frame.minY() + frame.size.height / 2};
    // The screen's edge cuts no room: a finger landing past it touches the glass at its edge.
    const Rect glass = window.bounds();
    const auto reaches = [&](core::Point at) {
        at = {std::clamp(at.x, glass.minX(), std::nextafter(glass.maxX(), glass.minX())),
              std::clamp(at.y, glass.minY(), std::nextafter(glass.maxY(), glass.minY()))};
        const ui::View* hit = window.hitTest(at, nullptr);
        return hit && (hit == &button || hit->isDescendant(&button));
    };
    if (!reaches(middle)) return std::nullopt;
    // Each half point out is probed at its middle.
    const auto reach = [&](double dx, double dy) {
        double far = 0;
        while (far < smallestTarget / 2 && reaches({middle.x + dx * (far + 0.25), middle.y + dy * (far + 0.25)}))
            far += 0.5;
        return far;
    };
    return core::Size{reach(-1, 0) + reach(1, 0), reach(0, -1) + reach(0, 1)};
}

// Whether a view's text is the app's own words rather than what the user typed.
bool userReads(const Seen& seen) {
    if (!seen.text && !dynamic_cast<const ui::SegmentedControl*>(seen.view)) return false;
    if (isButtonTitleLabel(*seen.view)) return false; // the button tells its title
    if (const auto* field = dynamic_cast<const ui::TextField*>(seen.view)) return field->text().empty();
    if (const auto* textView = dynamic_cast<const ui::TextView*>(seen.view)) return !textView->isEditable();
    return true;
}

std::vector<std::string> textsOf(const Seen& seen) {
    if (const auto* segments = dynamic_cast<const ui::SegmentedControl*>(seen.view)) {
        std::vector<std::string> titles;
        for (int i = 0; i < segments->numberOfSegments(); ++i) titles.push_back(segments->titleForSegment(i));
        return titles;
    }
    return {seen.text.value_or("")};
}

// ---- the checks ---------------------------------------------------------------------------------

LayoutFinding finding(LayoutFinding::Kind kind, const Seen& seen, std::string detail) {
    const ui::View* shown = seen.view;
    if (isButtonTitleLabel(*shown)) shown = shown->superview();
    // A size the solver made negative is told as it is, from the view's origin.
    const Rect b = shown->bounds();
    const Rect frame = b.size.width < 0 || b.size.height < 0 ? Rect{shown->convertPointTo(b.origin, nullptr), b.size}
                                                             : ScreenHarness::frameInWindow(*shown);
    std::string text = seen.text.value_or("");
    if (const auto* segments = dynamic_cast<const ui::SegmentedControl*>(shown); segments && text.empty()) {
        for (int i = 0; i < segments->numberOfSegments(); ++i)
            text += (i > 0 ? " / " : "") + segments->titleForSegment(i);
    }
    return {kind, className(*shown), std::move(text), frame, std::move(detail)};
}

std::string firstTextIn(const std::vector<Seen>& seen, const Seen& container) {
    for (std::size_t i = container.order; i < seen.size(); ++i) {
        if (i > container.order && !isAncestor(*container.view, *seen[i].view)) break;
        if (seen[i].text) return *seen[i].text;
    }
    return {};
}

// The figures in `text` (amounts, counts, scores, times: digits with the signs and separators
// that belong to them, "-¥1,234.50", "3:2", "45%"), as byte ranges. Digits written into a Latin
// word are part of a name or code ("player2026", "CS2", "1080P"), not a figure.
std::vector<std::pair<std::size_t, std::size_t>> figuresIn(const std::string& text) {
    const auto isDigit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    const auto isLetter = [&](std::size_t i) {
        return i < text.size() && ((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z'));
    };
    constexpr std::string_view yuan = "¥";
    std::vector<std::pair<std::size_t, std::size_t>> figures;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!isDigit(i)) {
            ++i;
            continue;
        }
        std::size_t from = i, to = i;
        const auto separates = [&](std::size_t at) {
            return at < text.size() && (text[at] == '.' || text[at] == ',' || text[at] == ':') && isDigit(at + 1);
        };
        while (isDigit(to) || separates(to)) ++to;
        if ((from > 0 && isLetter(from - 1)) || isLetter(to)) {
            i = to;
            continue;
        }
        if (to < text.size() && text[to] == '%') ++to;
        if (from >= yuan.size() && std::string_view(text).substr(from - yuan.size(), yuan.size()) == yuan)
            from -= yuan.size();
        if (from > 0 && (text[from - 1] == '-' || text[from - 1] == '+' || text[from - 1] == '$')) --from;
        figures.emplace_back(from, to);
        i = to;
    }
    return figures;
}

// The first figure of `text` that `hidden` (byte ranges left out of what is drawn) cuts in two:
// part of it shown and part of it not.
std::optional<std::string> cutFigure(const std::string& text,
                                     const std::vector<std::pair<std::size_t, std::size_t>>& hidden) {
    for (const auto& [from, to] : figuresIn(text)) {
        for (const auto& [cutFrom, cutTo] : hidden) {
            const bool splits = (cutFrom > from && cutFrom < to) || (cutTo > from && cutTo < to);
            if (splits) return text.substr(from, to - from);
        }
    }
    return std::nullopt;
}

// Where each line of a label's text after the first starts, as byte offsets into the text: where
// the first k lines end when only k are drawn (wrapped, never shortened with an ellipsis).
std::vector<std::size_t> lineBreaksOf(const ui::Label& label, const ui::TextLayout& layout) {
    std::vector<std::size_t> breaks;
    const int lines = layout.lineCount();
    if (lines < 2) return breaks;
    ui::TextLayout first = layout;
    if (label.lineBreakMode() != ui::LineBreakMode::ByCharWrapping)
        first.setLineBreakMode(ui::LineBreakMode::ByWordWrapping);
    for (int k = 1; k < lines; ++k) {
        first.setNumberOfLines(k);
        const auto hidden = first.hiddenByteRanges();
        if (!hidden.empty()) breaks.push_back(hidden.back().first);
    }
    return breaks;
}

// The first figure of `text` that a line starting at one of `breaks` (byte offsets) splits across
// two lines.
std::optional<std::string> figureBrokenAcrossLines(const std::string& text, const std::vector<std::size_t>& breaks) {
    for (const auto& [from, to] : figuresIn(text)) {
        if (std::ranges::any_of(breaks, [&](std::size_t at) { return at > from && at < to; }))
            return text.substr(from, to - from);
    }
    return std::nullopt;
}

void checkCutTextView(const Seen& seen, const ui::TextView& textView, std::vector<LayoutFinding>& out) {
    const Rect b = textView.bounds();
    if (b.size.width <= 0 || b.size.height <= 0) return; // reported as a view without room
    const ui::EdgeInsets inset = textView.textContainerInset();
    const double width = b.size.width - inset.left - inset.right - 2 * textView.lineFragmentPadding();
    const ui::TextLines lines(textView.text(), textView.font(), std::max(width, 1.0));
    if (lines.lines().empty()) return;
    const double lineHeight = lines.lineHeight();
    const double textBottom = inset.top + lines.height();
    // Without scrolling what does not fit is never seen.
    if (!textView.isScrollEnabled()) {
        if (textBottom > b.size.height + 0.5)
            out.push_back(finding(LayoutFinding::Kind::CutText, seen,
                                  "needs " + points(textBottom + inset.bottom) + " of height, has " +
                                      points(b.size.height) + " and does not scroll"));
        return;
    }
    // A box that scrolls shows whole lines at its edges, or fades the edge its text runs on past.
    const auto cutsALine = [&](double edge) {
        const double line = std::floor((edge - inset.top) / lineHeight);
        if (line < 0 || line >= static_cast<double>(lines.lines().size())) return false;
        const double top = inset.top + line * lineHeight;
        return edge - top > 2 && top + lineHeight - edge > 2;
    };
    // A fade says that text goes on only where text fades: a line of it lies at least a quarter of
    // its height within the fainter half of the fade. A fade that falls on the blank line between
    // two paragraphs shows nothing.
    const auto showsText = [&](const std::optional<ui::TextView::Fade>& fade) {
        if (!fade) return false;
        const double from = std::min(fade->clear, (fade->kept + fade->clear) / 2);
        const double to = std::max(fade->clear, (fade->kept + fade->clear) / 2);
        for (const ui::TextLines::Line& line : lines.lines()) {
            const double top = inset.top + line.y;
            const double within = std::min(to, top + lineHeight) - std::max(from, top);
            if (within >= lineHeight / 4 && lines.holdsText(line)) return true;
        }
        return false;
    };
    const bool fades = textView.fadesClippedText();
    const char* blankFade = nullptr;
    if (textView.hasTextAbove() && fades && !showsText(textView.topFade())) blankFade = "top";
    else if (textView.hasTextBelow() && fades && !showsText(textView.bottomFade())) blankFade = "bottom";
    if (blankFade) {
        out.push_back(finding(LayoutFinding::Kind::CutText, seen,
                              std::string("fades its ") + blankFade +
                                  " edge where no text is drawn, so nothing shows that the text goes on past it"));
        return;
    }
    const char* edge = nullptr;
    if (cutsALine(b.minY()) && !(fades && textView.hasTextAbove())) edge = "top";
    else if (cutsALine(b.maxY()) && !(fades && textView.hasTextBelow())) edge = "bottom";
    if (edge) {
        out.push_back(finding(LayoutFinding::Kind::CutText, seen,
                              std::string("cuts a line in two at its ") + edge + " edge (a line is " +
                                  points(lineHeight) + " high; the box neither shows it whole nor fades it)"));
        return;
    }
    // A box to read that ends between two lines, more of its text past that edge and no fade:
    // nothing tells a reader that the text goes on. (A box being typed in scrolls with its caret.)
    if (textView.isEditable() || fades) return;
    // Each edge lies between two lines here (within the 2 pt the check above allows).
    const auto linesBefore = [&](double edge) { return std::max(0.0, std::round((edge - inset.top) / lineHeight)); };
    const auto total = static_cast<double>(lines.lines().size());
    if (const double below = total - linesBefore(b.maxY()); textView.hasTextBelow() && below > 0)
        out.push_back(finding(LayoutFinding::Kind::CutText, seen,
                              "hides " + std::to_string(static_cast<int>(below)) +
                                  " whole line(s) below its bottom edge without fading it"));
    else if (const double above = linesBefore(b.minY()); textView.hasTextAbove() && above > 0)
        out.push_back(finding(LayoutFinding::Kind::CutText, seen,
                              "hides " + std::to_string(static_cast<int>(above)) +
                                  " whole line(s) above its top edge without fading it"));
}

void checkCutText(const Seen& seen, std::vector<LayoutFinding>& out) {
    if (!seen.text || area(intersection(seen.frame, seen.clip)) <= 0) return;
    if (const auto* textView = dynamic_cast<const ui::TextView*>(seen.view))
        return checkCutTextView(seen, *textView, out);
    if (const auto* label = dynamic_cast<const ui::Label*>(seen.view)) {
        const Rect b = label->bounds();
        if (b.size.width <= 0 || b.size.height <= 0) return; // reported as a view without room
        const ui::TextLayout layout = labelLayout(*label, b.size.width);
        // A line's height holds leading above and below the ink; a frame may eat into that.
        const ui::Font drawn = label->font().withSize(label->drawnFontSize());
        const double leading = std::max(0.0, drawn.lineHeight() - drawn.pointSize() * 1.2);
        if (layout.size().height > b.size.height + leading + 0.5) {
            out.push_back(
                finding(LayoutFinding::Kind::CutText, seen,
                        "needs " + points(layout.size().height) + " of height, has " + points(b.size.height)));
            return;
        }
        const std::string& text = *seen.text;
        // A figure is never broken across lines either: "¥1000" over "00.00" reads as two amounts.
        if (const auto figure = figureBrokenAcrossLines(text, lineBreaksOf(*label, layout))) {
            out.push_back(
                finding(LayoutFinding::Kind::CutText, seen, "breaks the figure \"" + *figure + "\" across lines"));
            return;
        }
        if (!layout.isTruncated()) return;
        // A figure is never cut: it shrinks, then wraps. Half an amount reads as another amount.
        if (const auto figure = cutFigure(text, layout.hiddenByteRanges())) {
            out.push_back(finding(LayoutFinding::Kind::CutText, seen, "cuts the figure \"" + *figure + "\" in two"));
            return;
        }
        // A label truncates as it is set to when its text is content longer than any room would
        // be (more than a short word), and it still shows a readable part of it.
        if (label->lineBreakMode() != ui::LineBreakMode::ByWordWrapping &&
            label->lineBreakMode() != ui::LineBreakMode::ByCharWrapping &&
            label->lineBreakMode() != ui::LineBreakMode::ByClipping && codePoints(text) > 8) {
            ui::TextLayout shown = labelLayout(*label, std::nullopt);
            shown.setText(firstCodePoints(text, 6) + "…");
            shown.setNumberOfLines(1);
            if (shown.size().width <= b.size.width * std::max(1, label->numberOfLines()) + 0.5) return;
        }
        const ui::TextLayout whole = labelLayout(*label, std::nullopt);
        out.push_back(finding(LayoutFinding::Kind::CutText, seen,
                              "is cut: needs " + points(whole.size().width) + " of width in " +
                                  std::to_string(std::max(label->numberOfLines(), 1)) + " line(s), has " +
                                  points(b.size.width)));
        return;
    }
    if (const auto* field = dynamic_cast<const ui::TextField*>(seen.view); field && field->text().empty()) {
        const ui::TextLayout layout(*seen.text, field->font());
        const double room = field->placeholderRect(field->bounds()).size.width;
        if (layout.size().width > room + 0.5) {
            out.push_back(
                finding(LayoutFinding::Kind::CutText, seen,
                        "placeholder needs " + points(layout.size().width) + " of width, has " + points(room)));
        }
    }
}

} // namespace

const char* kindName(LayoutFinding::Kind kind) {
    switch (kind) {
    case LayoutFinding::Kind::CutText: return "cut text";
    case LayoutFinding::Kind::NoRoom: return "no room";
    case LayoutFinding::Kind::OffScreen: return "off screen";
    case LayoutFinding::Kind::Overlap: return "overlap";
    case LayoutFinding::Kind::BrokenConstraint: return "broken constraint";
    case LayoutFinding::Kind::LowContrast: return "low contrast";
    case LayoutFinding::Kind::Covered: return "covered";
    case LayoutFinding::Kind::UntranslatedWord: return "untranslated word";
    case LayoutFinding::Kind::SmallText: return "small text";
    case LayoutFinding::Kind::SmallTarget: return "small target";
    }
    return "?";
}

std::string LayoutFinding::describe() const {
    std::string line = std::string(kindName(kind)) + ": " + viewClass;
    if (!text.empty()) line += " \"" + text + "\"";
    if (kind != Kind::BrokenConstraint) line += " at " + rectText(frame);
    if (!detail.empty()) line += " " + detail;
    return line;
}

std::vector<LayoutFinding> checkLayoutUnfiltered(ui::Window& window, std::optional<DrawnWindow> drawnWindow) {
    window.layoutIfNeeded();
    std::vector<LayoutFinding> out;

    for (const std::string& name : ui::LayoutEngine::brokenConstraints(window)) {
        out.push_back({LayoutFinding::Kind::BrokenConstraint, name, "", {}, "could not be satisfied"});
    }

    Walk walk;
    const Rect screen = window.bounds();
    walk.visitWindow(window);
    const std::vector<Seen>& seen = walk.seen;

    // Views with content and no room: the outermost one of each such subtree.
    const ui::View* reportedNoRoom = nullptr;
    for (const Seen& s : seen) {
        if (reportedNoRoom && isAncestor(*reportedNoRoom, *s.view)) continue;
        if (!s.subtreeContent || area(s.clip) <= 0) continue;
        const Rect b = s.view->bounds();
        if (b.size.width > 0.5 && b.size.height > 0.5) continue;
        if (s.view->clipsToBounds()) continue; // folded away on purpose: nothing of it is drawn
        LayoutFinding f =
            finding(LayoutFinding::Kind::NoRoom, s,
                    "has a size of " + points(b.size.width) + " x " + points(b.size.height) + " but content");
        if (f.text.empty()) f.text = firstTextIn(seen, s);
        out.push_back(std::move(f));
        reportedNoRoom = s.view;
    }

    for (const Seen& s : seen) checkCutText(s, out);

    // Content outside the screen or its clipping ancestors. A scroll view's content may run past
    // it along the axes it scrolls as far as scrolling brings it back, never along the others: a
    // title past the right edge of a list that scrolls up and down, or past the end of its content,
    // is cut for good.
    for (const Seen& s : seen) {
        // A control's own title and image are placed by the control and judged with it; anything
        // else put inside a control (a badge, a mark) is judged as any view.
        if (!s.ownContent || isControlsOwnPart(*s.view)) continue;
        if (revealedByPull(*s.view)) continue;
        if (area(s.frame) <= 0) continue;
        // A view in flight is drawn on its way, not where its frame already says: judged at rest.
        if (s.view->layer().hasAnimations()) continue;
        const Rect& f = s.frame;
        const Rect& b = s.bounds;
        struct Edge {
            double past;
            const char* name;
            double at;
            bool screens;
        };
        const Edge edges[] = {
            {b.minX() - f.minX(), "left", b.minX(), b.minX() <= screen.minX()},
            {f.maxX() - b.maxX(), "right", b.maxX(), b.maxX() >= screen.maxX()},
            {b.minY() - f.minY(), "top", b.minY(), b.minY() <= screen.minY()},
            {f.maxY() - b.maxY(), "bottom", b.maxY(), b.maxY() >= screen.maxY()},
        };
        const Edge& worst = *std::ranges::max_element(edges, {}, &Edge::past);
        if (worst.past > tolerance) {
            const std::string where = worst.screens ? std::string("the screen's ") + worst.name + " edge"
                                                    : std::string("its clipping ancestor's ") + worst.name + " edge (" +
                                                          (worst.name[0] == 'l' || worst.name[0] == 'r' ? "x " : "y ") +
                                                          points(worst.at) + ")";
            out.push_back(
                finding(LayoutFinding::Kind::OffScreen, s, "reaches " + points(worst.past) + " past " + where));
        }
    }

    // Text, controls and boxes to type in drawn over each other. A control's own title and image
    // are judged with it; anything else inside a control (a tile's title, a control within a
    // control) as any view. A box to type in counts empty as well: what lies over it hides what
    // will be typed.
    std::vector<std::pair<const Seen*, Rect>> items;
    for (const Seen& s : seen) {
        if (isControlsOwnPart(*s.view)) continue;
        const bool control = dynamic_cast<const ui::Control*>(s.view) != nullptr;
        if (!control && !isTextView(s) && !isInputArea(*s.view)) continue;
        const Rect drawn = intersection(drawnRect(s), s.clip);
        if (area(drawn) <= 0) continue;
        items.emplace_back(&s, drawn);
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            const Seen& back = *items[i].first;
            const Seen& front = *items[j].first;
            if (back.layer != front.layer) continue;
            if (isAncestor(*back.view, *front.view) || isAncestor(*front.view, *back.view)) continue;
            // A scroll view's content passes under what floats over it (a bar, a button that starts
            // something): only what scrolls together is judged together, unless the list's text
            // reads through the floating text where they meet.
            const auto scrollsWith = [](const Seen& a, const Seen& b) {
                return a.scrollHost && isAncestor(*a.scrollHost, *b.view);
            };
            const bool floats =
                (back.scrollHost || front.scrollHost) && !scrollsWith(back, front) && !scrollsWith(front, back);
            Rect both = intersection(items[i].second, items[j].second);
            if (floats) {
                const auto meet = textsMeetInSight(seen, back, front);
                if (!meet) continue;
                both = *meet;
            } else {
                if (both.size.width <= minimumOverlap || both.size.height <= minimumOverlap) continue;
                // The front one sits on an opaque surface of its own that hides the back one there.
                bool onOwnSurface = false;
                for (const ui::View* up = front.view->superview(); up && !onOwnSurface; up = up->superview()) {
                    if (isAncestor(*up, *back.view)) break;
                    const auto color = up->backgroundColor();
                    if (!color || color->resolved(up->effectiveUserInterfaceStyle()).alpha() < 0.95) continue;
                    const Rect surface = ScreenHarness::frameInWindow(*up);
                    onOwnSurface = area(intersection(surface, both)) >= area(both) - 0.5;
                }
                if (onOwnSurface) continue;
            }
            LayoutFinding f = finding(LayoutFinding::Kind::Overlap, front, "");
            LayoutFinding other = finding(LayoutFinding::Kind::Overlap, back, "");
            f.detail = "overlaps " + other.viewClass + (other.text.empty() ? "" : " \"" + other.text + "\"") + " at " +
                       rectText(other.frame) + " by " + points(both.size.width) + " x " + points(both.size.height) +
                       (floats ? ", which shows through it" : "");
            out.push_back(std::move(f));
        }
    }

    // Text and controls under an opaque view drawn in front of them. What scrolls passes under what
    // floats over it (a bar, its headers): it is covered only where no scrolling brings it out.
    for (const Seen& s : seen) {
        // Content scrolled out of sight for now is judged where scrolling can bring it.
        if (!s.inScrollContent || isControlsOwnPart(*s.view)) continue;
        if (!dynamic_cast<const ui::Control*>(s.view) && !isTextView(s)) continue;
        if (const auto stuck = coveredWhereverScrolled(seen, s)) {
            const LayoutFinding hider = finding(LayoutFinding::Kind::Covered, *stuck->by, "");
            out.push_back(finding(LayoutFinding::Kind::Covered, s,
                                  "stays " + std::to_string(static_cast<int>(std::round(stuck->fraction * 100))) +
                                      "% under " + hider.viewClass + " at " + rectText(hider.frame) +
                                      " however its scroll view is scrolled"));
        }
    }
    for (const auto& [s, drawn] : items) {
        if (s->inScrollContent) continue;
        const Cover cover = coverOf(seen, *s, drawn, true, true);
        if (cover.fraction >= 0.5) {
            LayoutFinding hider = finding(LayoutFinding::Kind::Covered, *cover.by, "");
            out.push_back(finding(LayoutFinding::Kind::Covered, *s,
                                  "is " + std::to_string(static_cast<int>(std::round(cover.fraction * 100))) +
                                      "% under " + hider.viewClass + " at " + rectText(hider.frame)));
        }
    }

    // Text too small to read: nothing is drawn below the smallest type size.
    for (const auto& [s, drawn] : items) {
        if (!isTextView(*s)) continue;
        const auto look = textLook(*s);
        if (!look) continue;
        const auto smallest =
            std::ranges::min_element(look->inks, {}, [](const Ink& ink) { return ink.font.pointSize(); });
        if (smallest->font.pointSize() + 0.01 < smallestTextSize)
            out.push_back(finding(LayoutFinding::Kind::SmallText, *s,
                                  "is drawn at " + points(smallest->font.pointSize()) +
                                      " (the smallest readable size is " + points(smallestTextSize) + ")"));
    }
    for (const Seen& s : seen) {
        const auto* segments = dynamic_cast<const ui::SegmentedControl*>(s.view);
        if (!segments || area(intersection(s.frame, s.clip)) <= 0) continue;
        for (const ui::ControlState state : {ui::ControlState::Normal, ui::ControlState::Selected}) {
            const double size =
                segments->titleTextAttributes(state).font.value_or(ui::Font::systemFont(13)).pointSize();
            if (size + 0.01 >= smallestTextSize) continue;
            out.push_back(finding(LayoutFinding::Kind::SmallText, s,
                                  "titles are drawn at " + points(size) + " (the smallest readable size is " +
                                      points(smallestTextSize) + ")"));
            break;
        }
    }

    // Pictures and opaque views drawn over text. Rows of a list pass under its headers and bars by
    // design, so text in a scroll view's content counts only what lies over it inside the same
    // row or item; elsewhere an opaque view over half the text or more is told as covering it.
    for (const auto& [s, drawn] : items) {
        if (!isTextView(*s)) continue;
        const Rect ink = intersection(inkRect(*s), s->clip);
        if (area(ink) <= 0) continue;
        for (std::size_t i = s->order + 1; i < seen.size(); ++i) {
            const Seen& front = seen[i];
            if (front.layer != s->layer || front.underControl) continue;
            if (dynamic_cast<const ui::Control*>(front.view)) continue; // told as an overlap of controls
            if (isAncestor(*front.view, *s->view) || isAncestor(*s->view, *front.view)) continue;
            const auto* picture = dynamic_cast<const ui::ImageView*>(front.view);
            const bool showsPicture = picture && picture->currentImage() && front.alpha >= 0.3;
            const bool opaque = hidesWhatIsUnder(front);
            if (!showsPicture && !opaque) continue;
            const Rect both = intersection(ink, intersection(front.frame, front.clip));
            if (both.size.width <= minimumOverlap || both.size.height <= minimumOverlap) continue;
            if (s->scrollHost) {
                const ui::View* shared = commonAncestor(*s->view, *front.view);
                if (!shared || shared == s->scrollHost || !isAncestor(*s->scrollHost, *shared)) continue;
            } else if (!showsPicture && area(both) >= 0.5 * area(ink)) {
                continue; // told as covered
            }
            LayoutFinding f = finding(LayoutFinding::Kind::Overlap, *s, "");
            const LayoutFinding other = finding(LayoutFinding::Kind::Overlap, front, "");
            f.detail = std::string("lies under ") + (showsPicture ? "the picture of " : "the panel ") +
                       other.viewClass + " at " + rectText(other.frame) + " by " + points(both.size.width) + " x " +
                       points(both.size.height);
            out.push_back(std::move(f));
            break;
        }
    }

    // Text across the edge of a picture drawn behind it, partly on it and partly off: a caption
    // lies on its picture or beside it, never half on it (a name slipped up into its product's
    // picture). In a list only a picture of the same row or item counts.
    for (const auto& [s, drawn] : items) {
        if (!isTextView(*s)) continue;
        const Rect ink = intersection(inkRect(*s), s->clip);
        if (area(ink) <= 0) continue;
        for (std::size_t i = 0; i < s->order; ++i) {
            const Seen& behind = seen[i];
            if (behind.layer != s->layer || isAncestor(*behind.view, *s->view)) continue;
            const auto* picture = dynamic_cast<const ui::ImageView*>(behind.view);
            if (!picture || !picture->currentImage() || picture->currentImage()->isSymbol() || behind.alpha < 0.3)
                continue;
            const Rect shown = intersection(behind.frame, behind.clip);
            const Rect both = intersection(ink, shown);
            if (both.size.width <= minimumOverlap || both.size.height <= minimumOverlap) continue;
            const bool across = ink.minX() < shown.minX() - tolerance || ink.maxX() > shown.maxX() + tolerance ||
                                ink.minY() < shown.minY() - tolerance || ink.maxY() > shown.maxY() + tolerance;
            // A card or a panel the text stands on hides the picture where they meet.
            if (!across || surfaceBetween(seen, behind, *s, both)) continue;
            if (s->scrollHost) {
                const ui::View* shared = commonAncestor(*s->view, *behind.view);
                if (!shared || shared == s->scrollHost || !isAncestor(*s->scrollHost, *shared)) continue;
            }
            LayoutFinding f = finding(LayoutFinding::Kind::Overlap, *s, "");
            const LayoutFinding other = finding(LayoutFinding::Kind::Overlap, behind, "");
            f.detail = "lies across the edge of the picture of " + other.viewClass + " at " + rectText(other.frame) +
                       ", " + points(both.size.width) + " x " + points(both.size.height) + " of it on the picture";
            out.push_back(std::move(f));
            break;
        }
    }

    // Buttons that show only a symbol or a picture: a finger needs 44 x 44 pt to tap one. What
    // counts is where a touch reaches the button, as the window answers touches (a control takes
    // those near it; a view around it cuts them to itself; what lies in front takes its own), not
    // the size of what it draws. A button out of use, or one whose middle a touch does not reach,
    // is left to the other checks.
    for (const Seen& s : seen) {
        const auto* button = dynamic_cast<const ui::Button*>(s.view);
        if (!button || !button->isEnabled() || area(intersection(s.frame, s.clip)) + 0.5 < area(s.frame)) continue;
        if (!button->titleLabel().isHidden() && !button->titleLabel().text().empty()) continue;
        const bool pictured = !button->imageView().isHidden() && button->imageView().currentImage();
        if (!pictured && !button->currentBackgroundImage()) continue;
        if (underLaterLayer(seen, s, s.frame)) continue;
        const auto room = roomToTap(window, *button, s.frame);
        if (!room || (room->width + 0.5 >= smallestTarget && room->height + 0.5 >= smallestTarget)) continue;
        LayoutFinding f = finding(LayoutFinding::Kind::SmallTarget, s,
                                  "can be tapped across " + points(room->width) + " x " + points(room->height) +
                                      " (a finger needs " + points(smallestTarget) + " x " + points(smallestTarget) +
                                      ")");
        if (pictured && button->imageView().currentImage()->isSymbol())
            f.text = button->imageView().currentImage()->symbolName();
        out.push_back(std::move(f));
    }

    // A button's title that reaches into its rounded ends (a capsule as round as it is high): its
    // first and last strokes are cut off, or stand outside the fill.
    for (const Seen& s : seen) {
        const auto* button = dynamic_cast<const ui::Button*>(s.view);
        if (!button || area(intersection(s.frame, s.clip)) <= 0) continue;
        const ui::Label& title = button->titleLabel();
        if (title.isHidden() || title.text().empty()) continue;
        if (const auto depth = depthIntoRoundedEnds(*button, s)) {
            out.push_back(finding(LayoutFinding::Kind::CutText, s,
                                  "has its title reach " + points(depth->first) + " into its rounded ends (a corner radius of " +
                                      points(depth->second) + ")"));
        }
    }

    // Words a user reads in Chinese, everywhere: names and codes aside, no Latin-letter words.
    // Text set in a monospaced font is program code (the coding assistants' answers), read as such.
    for (const Seen& s : seen) {
        if (area(s.frame) <= 0 || !userReads(s)) continue;
        if (const auto look = textLook(s); look && look->font.isMonospaced()) continue;
        for (const std::string& shown : textsOf(s)) {
            if (const auto word = untranslatedWord(shown)) {
                LayoutFinding f = finding(LayoutFinding::Kind::UntranslatedWord, s,
                                          "holds the untranslated word \"" + *word +
                                              "\" (user-facing text is Chinese; the names and codes allowed are listed "
                                              "in LayoutExceptions.cpp)");
                if (f.text.empty()) f.text = shown; // a segment's title
                out.push_back(std::move(f));
                break;
            }
        }
    }

    // Contrast against what is drawn behind the text.
    const double scale = drawnWindow ? drawnWindow->scale : 2;
    std::optional<ui::PixelBuffer> ownPixels;
    const ui::PixelBuffer* pixels = drawnWindow ? &drawnWindow->pixels : nullptr;
    for (const auto& [s, drawn] : items) {
        if (!isTextView(*s)) continue;
        const auto look = textLook(*s);
        if (!look) continue;
        if (marksItsSymbol(seen, *s, drawn, look->color)) continue;
        // Text a sheet, another screen or the dimming under a presented one lies over is not read
        // against that cover.
        if (underLaterLayer(seen, *s, drawn)) continue;
        if (!pixels) pixels = &ownPixels.emplace(ui::renderPixels(window, scale));
        const Rect glyphs = intersection(inkRect(*s), s->clip);
        if (area(glyphs) <= 0) continue;
        const std::vector<Rect> inFront = drawnInFront(seen, *s, glyphs);
        // Every run is read, the later ones too (a figure in a colour of its own after a label).
        for (const Ink& ink : look->inks) {
            const auto reading = readWhereTheGlyphsLie(*pixels, scale, glyphs, ink, s->alpha, inFront);
            const double needed = look->lenient || isLarge(ink.font) ? 3.0 : 4.5;
            if (reading && reading->ratio + 0.005 < needed) {
                out.push_back(finding(LayoutFinding::Kind::LowContrast, *s, reading->describe(needed)));
                break;
            }
        }
    }

    // The titles of a row of segments, each in its state's colour on what is drawn behind it.
    for (const Seen& s : seen) {
        const auto* segments = dynamic_cast<const ui::SegmentedControl*>(s.view);
        if (!segments) continue;
        for (int i = 0; i < segments->numberOfSegments(); ++i) {
            const Rect segment = intersection(segments->convertRectTo(segments->segmentRect(i), nullptr), s.clip);
            if (area(segment) <= 0 || underLaterLayer(seen, s, segment)) continue;
            const bool selected = i == segments->selectedSegmentIndex();
            const ui::TextAttributes title =
                segments->titleTextAttributes(selected ? ui::ControlState::Selected : ui::ControlState::Normal);
            const ui::Color color =
                title.foregroundColor.value_or(ui::Color::label()).resolved(segments->effectiveUserInterfaceStyle());
            if (!pixels) pixels = &ownPixels.emplace(ui::renderPixels(window, scale));
            // A disabled row is drawn at half its opacity and, as any disabled control, needs 3:1.
            const double alpha = s.alpha * (segments->isEnabled() ? 1 : 0.5);
            const auto reading = readAgainstBackground(*pixels, scale, segment, color, alpha);
            const double needed =
                !segments->isEnabled() || isLarge(title.font.value_or(ui::Font::systemFont(13))) ? 3.0 : 4.5;
            if (reading && reading->ratio + 0.005 < needed) {
                LayoutFinding f = finding(LayoutFinding::Kind::LowContrast, s, reading->describe(needed));
                f.text = segments->titleForSegment(i);
                f.frame = segment;
                out.push_back(std::move(f));
            }
        }
    }

    // Symbols against the tile they sit on (a tile, a chip, a round button: a fill made for the
    // symbol): a graphic a user must make out needs 3:1.
    for (const Seen& s : seen) {
        const auto* icon = dynamic_cast<const ui::ImageView*>(s.view);
        if (!icon || !icon->currentImage() || !icon->currentImage()->isSymbol()) continue;
        if (icon->currentImage()->renderingMode() == ui::Image::RenderingMode::AlwaysOriginal) continue;
        const Rect shown = intersection(s.frame, s.clip);
        if (area(shown) <= 0 || underLaterLayer(seen, s, shown)) continue;
        if (!tileUnder(*icon, s.frame)) continue;
        // A disabled control's symbol is out of use and need not stand out.
        if (s.underControl && !isInEnabledControl(*icon)) continue;
        if (!pixels) pixels = &ownPixels.emplace(ui::renderPixels(window, scale));
        const ui::Color tint = icon->tintColor().resolved(icon->effectiveUserInterfaceStyle());
        const auto reading = readAgainstBackground(*pixels, scale, shown, tint, s.alpha);
        if (reading && reading->ratio + 0.005 < 3.0) {
            LayoutFinding f = finding(LayoutFinding::Kind::LowContrast, s, "(a symbol) " + reading->describe(3.0));
            f.text = icon->currentImage()->symbolName();
            out.push_back(std::move(f));
        }
    }
    return out;
}

namespace {

bool isAllowedWord(std::string_view word) {
    return std::ranges::any_of(allowedLatinWords(), [&](const AllowedWord& a) { return word == a.word; });
}

// A word made of listed words written together ("QuenvaroPC").
bool isAllowedCompound(std::string_view word) {
    std::vector<bool> reachable(word.size() + 1, false);
    reachable[0] = true;
    for (std::size_t from = 0; from < word.size(); ++from) {
        if (!reachable[from]) continue;
        for (const AllowedWord& a : allowedLatinWords()) {
            if (word.substr(from).starts_with(a.word)) reachable[from + std::string_view(a.word).size()] = true;
        }
    }
    return reachable[word.size()];
}

} // namespace

std::optional<std::string> untranslatedWord(std::string_view text) {
    const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto inAddress = [&](char c) {
        return isLetter(c) || isDigit(c) || c == '.' || c == '_' || c == '-' || c == '+' || c == '%';
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (!isLetter(text[i]) && !isDigit(text[i])) {
            ++i;
            continue;
        }
        // A web address is read as an address, not as words.
        if (text.substr(i).starts_with("http://") || text.substr(i).starts_with("https://")) {
            while (i < text.size() && text[i] != ' ' && static_cast<unsigned char>(text[i]) < 0x80) ++i;
            continue;
        }
        // An e-mail address is the user's, not a word of the app's.
        std::size_t at = i;
        while (at < text.size() && inAddress(text[at])) ++at;
        if (at < text.size() && text[at] == '@' && at + 1 < text.size() && inAddress(text[at + 1])) {
            i = at + 1;
            while (i < text.size() && inAddress(text[i])) ++i;
            continue;
        }
        std::size_t end = i;
        bool letters = false, digits = false;
        for (; end < text.size() && (isLetter(text[end]) || isDigit(text[end])); ++end) {
            letters = letters || isLetter(text[end]);
            digits = digits || isDigit(text[end]);
        }
        const std::string_view word = text.substr(i, end - i);
        i = end;
        if (!letters || digits) continue;                                   // a figure, or a code such as "CS2"
        if (word.size() == 1 && word[0] >= 'A' && word[0] <= 'Z') continue; // a mark or a group: "A组"
        if (!isAllowedWord(word) && !isAllowedCompound(word)) return std::string(word);
    }
    return std::nullopt;
}

namespace {

bool isListed(const std::vector<LayoutException>& list, const LayoutFinding& f) {
    return std::ranges::any_of(list, [&](const LayoutException& accepted) {
        if (accepted.kind != f.kind || !f.viewClass.ends_with(accepted.viewClass)) return false;
        const std::string_view text = accepted.text;
        if (text.empty()) return true;
        if (text.ends_with('*')) return f.text.starts_with(text.substr(0, text.size() - 1));
        return f.text == text;
    });
}

} // namespace

std::vector<LayoutFinding> checkLayout(ui::Window& window, std::optional<DrawnWindow> drawn) {
    std::vector<LayoutFinding> found = checkLayoutUnfiltered(window, drawn);
    std::erase_if(found, [](const LayoutFinding& f) { return isListed(layoutExceptions(), f); });
    return found;
}

bool isTextDrawnVisibly(const ui::View& view, const ui::Window& window) {
    if (!ScreenHarness::isVisible(view) || view.window() != &window) return false;
    Walk walk;
    walk.visitWindow(window);
    for (const Seen& s : walk.seen) {
        if (s.view != &view) continue;
        const Rect drawn = intersection(drawnRect(s), s.clip);
        if (area(drawn) <= 0) return false;
        return coverOf(walk.seen, s, drawn, false).fraction < 0.95;
    }
    return false;
}

} // namespace testsupport
