/*
 * Shows one wallpaper's title and likes on a scrolling page and saves its picture on request. The
 * constructor keeps the wallpaper and makes the views; setupUI, run from viewDidLoad, fills and
 * places them, with the button and the toast area outside the scroll view so that they stay put. A
 * tap on the button goes through downloadButtonTapped to savePicture, whose outcome comes back to
 * a callback that frees the button and shows a toast.
 */
#include "Views/Wallpaper/WallpaperDetailViewController.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "Constants/AppColors.h"
#include "Views/Common/NeonButton.h"
#include "Views/Common/TechCardView.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Wallpaper/WallpaperPictureSaver.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/ScrollView.h"

// The page holds its own item, so it does not depend on the list it was opened from, which may be
// loaded again meanwhile. The parameter hides the member of the same name: code added to the body
// would read the moved-from parameter unless it wrote this->wallpaper.
WallpaperDetailViewController::WallpaperDetailViewController(WallpaperItem wallpaper)
    : wallpaper(std::move(wallpaper)),
      scrollView(std::make_shared<ui::ScrollView>()),
      contentView(std::make_shared<ui::View>()),
      imageView(std::make_shared<ui::ImageView>()),
      infoCard(std::make_shared<TechCardView>(TechCardView::Style::normal)),
      titleLabel(std::make_shared<ui::Label>()),
      likesLabel(std::make_shared<ui::Label>()),
      downloadButton(std::make_shared<NeonButton>(NeonButton::Style::primary)),
      toastArea(std::make_shared<ui::View>()) {}

WallpaperDetailViewController::~WallpaperDetailViewController() = default;

void WallpaperDetailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
}

void WallpaperDetailViewController::setupUI() {
    setTitle("壁纸详情");
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::deepSpaceBlack());
    // Without a navigation controller the page still sets itself up and just leaves the bar's tint
    // alone.
    if (ui::NavigationController* navigation = navigationController())
        navigation->navigationBar().setTintColor(AppColors::navigationTint());

    downloadButton->setTitle("下载壁纸");
    // Registered from viewDidLoad and not the constructor, because weak_from_this is empty until a
    // shared_ptr owns the controller. Being weak, the reference does not make the button keep its
    // own page alive.
    downloadButton->addTarget(
        weak_from_this(), [this](ui::Control&) { downloadButtonTapped(); }, ui::ControlEvent::TouchUpInside);
    imageView->setBackgroundColor(AppColors::darkSurface());
    imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    imageView->setClipsToBounds(true);
    imageView->layer().setCornerRadius(12);
    titleLabel->setFont(ui::Font::systemFont(18, ui::FontWeight::Bold));
    titleLabel->setTextColor(AppColors::textPrimary());
    // Zero means no line limit: a long title wraps and the card grows with it.
    titleLabel->setNumberOfLines(0);
    // A wallpaper without a title reads as the library's stock name rather than an empty line.
    titleLabel->setText(wallpaper.title.empty() ? std::string("精美壁纸") : wallpaper.title);
    likesLabel->setFont(ui::Font::systemFont(14));
    likesLabel->setTextColor(AppColors::textSecondary());
    likesLabel->setText("❤️ " + std::to_string(wallpaper.likesCount()) + " 人喜欢");

    // The toast area lies over the scroll view, so if it took touches the page under it could not
    // be scrolled.
    toastArea->setUserInteractionEnabled(false);
    // Added in drawing order, the toast area last, so that a toast shows above the page's content.
    for (const std::shared_ptr<ui::View>& member :
         std::initializer_list<std::shared_ptr<ui::View>>{scrollView, downloadButton, toastArea}) {
        member->setTranslatesAutoresizingMaskIntoConstraints(false);
        root.addSubview(member);
    }
    contentView->setTranslatesAutoresizingMaskIntoConstraints(false);
    scrollView->addSubview(contentView);
    for (const std::shared_ptr<ui::View>& member :
         std::initializer_list<std::shared_ptr<ui::View>>{imageView, infoCard}) {
        member->setTranslatesAutoresizingMaskIntoConstraints(false);
        contentView->addSubview(member);
    }
    for (const std::shared_ptr<ui::View>& member :
         std::initializer_list<std::shared_ptr<ui::View>>{titleLabel, likesLabel}) {
        member->setTranslatesAutoresizingMaskIntoConstraints(false);
        infoCard->addSubview(member);
    }

    ui::View& content = *contentView;
    ui::View& card = *infoCard;
    // The content is as wide as the scroll view's frame, so the page scrolls only up and down. Its
    // height comes from an unbroken chain from top to bottom: 16, the picture's 400, 16, the card
    // and 16, so a card 100 tall gives 548. Dropping a link, such as likesLabel's bottom, would
    // leave that height undetermined.
    ui::LayoutConstraint::activate({
        scrollView->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor()),
        scrollView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        scrollView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        scrollView->bottomAnchor().constraintEqualTo(downloadButton->topAnchor(), -16),
        content.topAnchor().constraintEqualTo(scrollView->contentLayoutGuide().topAnchor()),
        content.leadingAnchor().constraintEqualTo(scrollView->contentLayoutGuide().leadingAnchor()),
        content.trailingAnchor().constraintEqualTo(scrollView->contentLayoutGuide().trailingAnchor()),
        content.bottomAnchor().constraintEqualTo(scrollView->contentLayoutGuide().bottomAnchor()),
        content.widthAnchor().constraintEqualTo(scrollView->frameLayoutGuide().widthAnchor()),

        imageView->topAnchor().constraintEqualTo(content.topAnchor(), 16),
        imageView->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        imageView->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        imageView->heightAnchor().constraintEqualToConstant(400),

        card.topAnchor().constraintEqualTo(imageView->bottomAnchor(), 16),
        card.leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        card.trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        card.bottomAnchor().constraintEqualTo(content.bottomAnchor(), -16),
        titleLabel->topAnchor().constraintEqualTo(card.topAnchor(), 16),
        titleLabel->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        titleLabel->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),
        likesLabel->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 8),
        likesLabel->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        likesLabel->bottomAnchor().constraintEqualTo(card.bottomAnchor(), -16),

        downloadButton->bottomAnchor().constraintEqualTo(root.safeAreaLayoutGuide().bottomAnchor(), -16),
        downloadButton->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 24),
        downloadButton->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -24),
        downloadButton->heightAnchor().constraintEqualToConstant(48),

        toastArea->topAnchor().constraintEqualTo(root.topAnchor()),
        toastArea->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        toastArea->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        toastArea->bottomAnchor().constraintEqualTo(downloadButton->topAnchor(), -8),
    });
}

// The picture is fetched and saved on the device; the button waits for the outcome, so one tap
// saves one file.
void WallpaperDetailViewController::downloadButtonTapped() {
    // Disabled before the call, so that an outcome delivered at once still ends with the button
    // enabled.
    downloadButton->setEnabled(false);
    // A save can outlast the page, and the callback reaches members through this, so it is tied to
    // the page's lifetime.
    WallpaperLibrary::savePicture(wallpaper.imageUrl, whileAlive(*this, [this](bool saved) {
                                      // Enabled on either outcome, so a failed save can be tried
                                      // again without leaving the page.
                                      downloadButton->setEnabled(true);
                                      if (saved) Toast::showSuccess("壁纸已保存到相册", *toastArea);
                                      else Toast::showError("保存失败", *toastArea);
                                  }));
}
