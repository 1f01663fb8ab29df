/*
 * Builds a bottom panel that previews the shared items and offers to copy them, and reports the
 * outcome once. loadView creates the fixed views, buildContent fills in what depends on the items
 * and exclusions, and layoutContent places it all whenever the root view lays out. The close
 * button, a tap on the dimmed area and the copy button all end in finish, where finished_ lets
 * only the first one through.
 */
#include "platform/ui/controllers/ActivityViewController.h"

#include <algorithm>

#include "platform/core/DispatchQueue.h"
#include "platform/ui/controllers/SheetContainerView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/drawing/BezierPath.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/input/TapGestureRecognizer.h"
#include "platform/ui/system/Pasteboard.h"
#include "platform/ui/system/SystemText.h"
#include "platform/ui/views/Window.h"

namespace ui {

namespace {

constexpr double panelPadding = 16;
constexpr double headerHeight = 44;
constexpr double rowHeight = 52;
constexpr double closeSize = 30;

Color rowColor() { return Color::dynamic(Color::white(), Color::fromHex(0x2C2C2E)); }
Color rowPressedColor() { return Color::dynamic(Color::fromHex(0xD9D9D9), Color::fromHex(0x3A3A3C)); }

// Without a line break find returns npos, and substr then yields the whole text.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

} // namespace

ActivityViewController::ActivityViewController(std::vector<Item> activityItems) : items_(std::move(activityItems)) {
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
}

std::shared_ptr<ActivityViewController> ActivityViewController::make(std::vector<Item> activityItems) {
    return std::make_shared<ActivityViewController>(std::move(activityItems));
}

ActivityViewController::~ActivityViewController() = default;

void ActivityViewController::setExcludedActivityTypes(std::vector<ActivityType> types) {
    excluded_ = std::move(types);
    // Before the view is loaded the labels and buttons are still null; loadView calls buildContent
    // itself and picks up the new list then.
    if (isViewLoaded()) buildContent();
}

std::vector<ActivityViewController::ActivityType> ActivityViewController::availableActivities() const {
    std::vector<ActivityType> offered;
    if (!items_.empty() && std::ranges::find(excluded_, copyToPasteboard) == excluded_.end()) {
        offered.emplace_back(copyToPasteboard);
    }
    return offered;
}

// Pictures are skipped. The separator is added only once there is text, so an empty first item
// leaves no blank line, while "a", "", "b" gives "a", a blank line and "b".
std::string ActivityViewController::sharedText() const {
    std::string text;
    for (const Item& item : items_) {
        std::string piece;
        if (const auto* s = std::get_if<std::string>(&item)) piece = *s;
        else if (const auto* url = std::get_if<core::URL>(&item)) piece = url->absoluteString();
        else continue;
        if (!text.empty()) text += '\n';
        text += piece;
    }
    return text;
}

// ---- The view -----------------------------------------------------------------------------------

void ActivityViewController::loadView() {
    auto root = std::make_shared<SheetContainerView>();
    root->setBackgroundColor(Color::clear());
    root->setOpaque(false);
    // The controller owns the views and the views own these handlers, so a strong capture would
    // keep all of them alive for ever. Each handler locks the pointer and does nothing once the
    // controller is gone. This needs a controller held by a shared_ptr, as make returns.
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    auto self = [weakSelf]() -> ActivityViewController* {
        auto locked = weakSelf.lock();
        return static_cast<ActivityViewController*>(locked.get());
    };
    // layoutContent uses the panel, label and buttons created further down, so no layout pass may
    // run until loadView has finished.
    root->setLayoutHandler([self] {
        if (auto* me = self()) me->layoutContent();
    });
    setView(root);

    dimmingView_ = std::make_shared<View>();
    dimmingView_->setBackgroundColor(Color::black().withAlphaComponent(0.4));
    dimmingView_->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([self](GestureRecognizer&) {
        if (auto* me = self()) me->finish(std::nullopt);
    }));
    root->addSubview(dimmingView_);

    panel_ = std::make_shared<View>();
    panel_->setAccessibilityIdentifier("share.panel");
    panel_->setBackgroundColor(Color::secondarySystemBackground());
    panel_->layer().setCornerRadius(12);
    panel_->layer().setMaskedCorners(RectCorner::TopLeft | RectCorner::TopRight);
    panel_->setClipsToBounds(true);
    root->addSubview(panel_);

    previewLabel_ = std::make_shared<Label>();
    previewLabel_->setFont(Font::systemFont(15, FontWeight::Semibold));
    previewLabel_->setTextColor(Color::label());
    panel_->addSubview(previewLabel_);

    closeButton_ = std::make_shared<Button>(ButtonType::Custom);
    closeButton_->setAccessibilityIdentifier("share.close");
    // When the symbol cannot be had, a text title takes its place, so the button is not left
    // blank.
    if (auto symbol = Image::systemName("xmark.circle.fill", 24)) {
        closeButton_->setImage(symbol->withTintColor(Color::systemGray2()));
    } else {
        closeButton_->setTitle(systemText("关闭", "Close"));
        closeButton_->setTitleColor(Color::systemGray());
    }
    closeButton_->addAction([self](Control&) { if (auto* me = self()) me->finish(std::nullopt); },
                            ControlEvent::TouchUpInside);
    panel_->addSubview(closeButton_);

    copyButton_ = std::make_shared<Button>(ButtonType::Custom);
    copyButton_->setTitle(systemText("拷贝", "Copy"));
    copyButton_->setTitleColor(Color::label());
    copyButton_->titleLabel().setFont(Font::systemFont(17));
    if (auto symbol = Image::systemName("doc.on.doc", 17)) copyButton_->setImage(symbol->withTintColor(Color::label()));
    copyButton_->setImagePadding(10);
    copyButton_->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
    copyButton_->setContentEdgeInsets({0, 16, 0, 16});
    copyButton_->setBackgroundColor(rowColor());
    // The background colour is set for no particular state, so the pressed look comes from a
    // one-colour image tied to Highlighted. Clipping below keeps that image inside the rounded
    // corners.
    copyButton_->setBackgroundImage(Image::fromColor(rowPressedColor()), ControlState::Highlighted);
    copyButton_->layer().setCornerRadius(10);
    copyButton_->setClipsToBounds(true);
    copyButton_->addAction([self](Control&) { if (auto* me = self()) me->copyItems(); }, ControlEvent::TouchUpInside);
    panel_->addSubview(copyButton_);

    buildContent();
}

// Can run again after loading, so it replaces what an earlier run left behind. The preview takes
// the first text or link that yields a non-empty line, and the first picture that is not null; a
// text that begins with a line break counts as empty here and the next item is tried.
void ActivityViewController::buildContent() {
    std::string preview;
    std::shared_ptr<Image> picture;
    for (const Item& item : items_) {
        if (const auto* text = std::get_if<std::string>(&item); text && preview.empty()) preview = firstLine(*text);
        else if (const auto* url = std::get_if<core::URL>(&item); url && preview.empty()) preview = url->absoluteString();
        else if (const auto* image = std::get_if<std::shared_ptr<Image>>(&item); image && !picture) picture = *image;
    }
    if (preview.empty() && picture) preview = systemText("图片", "Picture");
    previewLabel_->setText(preview);
    // The thumbnail is made anew on each run, so the old one has to leave the panel first or they
    // would pile up.
    if (previewImage_) previewImage_->removeFromSuperview();
    previewImage_.reset();
    if (picture) {
        auto thumbnail = std::make_shared<ImageView>(picture);
        thumbnail->setContentMode(ContentMode::ScaleAspectFill);
        thumbnail->setClipsToBounds(true);
        thumbnail->layer().setCornerRadius(6);
        panel_->addSubview(thumbnail);
        previewImage_ = std::move(thumbnail);
    }
    const auto offered = availableActivities();
    // Hidden rather than removed, so a later change of the exclusions can bring it back;
    // layoutContent reads the same flag to decide whether the row takes up space.
    copyButton_->setHidden(std::ranges::find(offered, copyToPasteboard) == offered.end());
    view()->setNeedsLayout();
}

// Stacks the rows from the top of the panel with a running y, then sets the panel's height from
// the sum. In a 390 by 844 view with a bottom inset of 34, the copy row starts at 16 + 44 + 16 =
// 76 and y ends at 144, so the panel is 178 high and starts at 666. With the copy row hidden it is
// 76 + 34 = 110 high.
void ActivityViewController::layoutContent() {
    const Rect bounds = view()->bounds();
    dimmingView_->setFrame(bounds);
    const Window* window = view()->window();
    const double bottomInset = window ? window->screenSafeAreaInsets().bottom : 0;
    const double width = bounds.size.width;

    double y = panelPadding;
    double textX = panelPadding;
    if (previewImage_) {
        previewImage_->setFrame({panelPadding, y, headerHeight, headerHeight});
        textX += headerHeight + 12;
    }
    closeButton_->setFrame({width - panelPadding - closeSize, y + (headerHeight - closeSize) / 2, closeSize, closeSize});
    // Leaves one padding between label and close button: at width 390 without a picture the label
    // runs from 16 to 328 and the button starts at 344. A picture moves only the left edge, to 72.
    previewLabel_->setFrame({textX, y, width - textX - 2 * panelPadding - closeSize, headerHeight});
    y += headerHeight + panelPadding;
    if (!copyButton_->isHidden()) {
        copyButton_->setFrame({panelPadding, y, width - 2 * panelPadding, rowHeight});
        y += rowHeight + panelPadding;
    }
    const double height = y + bottomInset;
    panel_->setFrame({0, bounds.size.height - height, width, height});
}

void ActivityViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (!animated) return;
    // Set outside the animation block, so this is where the slide starts. A whole screen height is
    // more than the panel needs to begin below the edge, and saves knowing its height before
    // layout.
    panel_->setTransform(AffineTransform::makeTranslation(0, Screen::main().bounds.size.height));
    View::animate(transitionDuration, 0, AnimationOptions::CurveEaseOut,
                  [this] { panel_->setTransform(AffineTransform::identity()); });
}

// ---- Activities ---------------------------------------------------------------------------------

void ActivityViewController::copyItems() {
    // Checked here as well as in finish, so a second tap while the sheet is closing does not write
    // to the pasteboard again.
    if (finished_) return;
    const std::string text = sharedText();
    if (!text.empty()) {
        Pasteboard::general().setString(text);
    } else {
        // Reached only when no item gives any text; the first picture that is not null is copied
        // and the rest are ignored.
        for (const Item& item : items_) {
            if (const auto* image = std::get_if<std::shared_ptr<Image>>(&item); image && *image) {
                Pasteboard::general().setImage(*image);
                break;
            }
        }
    }
    finish(ActivityType(copyToPasteboard));
}

void ActivityViewController::finish(std::optional<ActivityType> activity) {
    if (finished_) return;
    finished_ = true;
    // Holds copies of the handler and the activity instead of `this`, so it still works if the
    // controller is destroyed before it runs. A handler set after this point is not used.
    auto report = [handler = completion_, activity] {
        if (handler) handler(activity, activity.has_value());
    };
    // With no presenter there is nothing to dismiss, so the report is queued; the handler then
    // runs after finish has returned, not inside the caller's tap handling.
    if (!presentingViewController()) {
        core::DispatchQueue::main().async(report);
        return;
    }
    dismiss(true, report);
}

} // namespace ui
