/*
 * Runs the update check and shows its result as a modal card. presentIfNeeded starts the request
 * with a callback in place; when a newer release is reported, the callback builds a dialog, gives
 * it the release and presents it. Loading the view then lays out the card and fills it from that
 * release, so the release has to be set first. Both buttons close the dialog, and the update
 * button first hands over the download link, made absolute.
 */
#include "Views/Common/UpdateDialog.h"

#include <utility>

#include "Constants/AppColors.h"
#include "Services/NetworkService.h"
#include "Utils/ServerRoot.h"
#include "Utils/WebURL.h"
#include "ViewModels/UpdateCheckViewModel.h"
#include "platform/core/URL.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/StackView.h"

namespace {

constexpr const char* defaultReleaseNotes = "修复了一些问题，提升了用户体验";

// An absolute web address (any letter case in its scheme), as opposed to a path on our server.
bool isWebLink(std::string_view link) {
    const std::optional<core::URL> url = core::URL::parse(link);
    // Compared with lower-case names, so upper-case schemes rely on core::URL::parse lowering
    // them. Text that does not parse counts as a path.
    return url && (url->scheme() == "http" || url->scheme() == "https");
}

} // namespace

// The callback holds its own reference to the presenter. A null presenter does not stop the
// request; it makes the callback return without a dialog.
void UpdateDialog::presentIfNeeded(std::shared_ptr<ui::ViewController> presenter) {
    auto check = std::make_shared<UpdateCheckViewModel>();
    check->onUpdateAvailable = [presenter = std::move(presenter)](const UpdateInfo& release) {
        if (!presenter) return;
        auto dialog = std::make_shared<UpdateDialog>();
        // Set before present, because viewDidLoad reads the release once and a later change would
        // not reach the labels.
        dialog->updateInfo = release;
        // Keeps the presenting screen visible behind the dialog, which the half-transparent
        // backdrop from setupViews needs.
        dialog->setModalPresentationStyle(ui::ModalPresentationStyle::OverCurrentContext);
        dialog->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
        presenter->present(dialog, true);
    };
    check->check();
}

// Both "/app/new" and "app/new" give the server root followed by "/app/new". A link with another
// scheme, such as "ftp:", is not a web link either and becomes a path under the root. updateTapped
// sorts out empty links beforehand.
std::string UpdateDialog::absoluteURL(const std::string& link) {
    if (isWebLink(link)) return link;
    const std::string base = serverRoot(NetworkService::baseURL());
    if (link.starts_with('/')) return base + link;
    return base + "/" + link;
}

UpdateDialog::UpdateDialog()
    : titleLabel(std::make_shared<ui::Label>()),
      versionLabel(std::make_shared<ui::Label>()),
      descriptionLabel(std::make_shared<ui::Label>()),
      updateButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      laterButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {}

UpdateDialog::~UpdateDialog() = default;

void UpdateDialog::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
    if (updateInfo) configure(*updateInfo);
}

void UpdateDialog::setupViews() {
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::black().withAlphaComponent(0.5));

    auto card = std::make_shared<ui::View>();
    card->setBackgroundColor(ui::Color::systemBackground());
    card->layer().setCornerRadius(16);
    card->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(card);

    auto stack = std::make_shared<ui::StackView>();
    stack->setAxis(ui::LayoutAxis::Vertical);
    stack->setSpacing(16);
    stack->setAlignment(ui::StackView::Alignment::Center);
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    card->addSubview(stack);

    titleLabel->setText("发现新版本");
    titleLabel->setFont(ui::Font::systemFont(20, ui::FontWeight::Bold));
    titleLabel->setTextAlignment(ui::TextAlignment::Center);

    versionLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Medium));
    versionLabel->setTextColor(ui::Color::systemBlue());
    versionLabel->setTextAlignment(ui::TextAlignment::Center);

    descriptionLabel->setFont(ui::Font::systemFont(14, ui::FontWeight::Regular));
    descriptionLabel->setTextColor(ui::Color::secondaryLabel());
    descriptionLabel->setNumberOfLines(0);
    descriptionLabel->setTextAlignment(ui::TextAlignment::Center);

    // The button would otherwise show no text at all.
    updateButton->setTitle("立即更新");
    updateButton->titleLabel().setFont(ui::Font::systemFont(16, ui::FontWeight::Medium));
    updateButton->setTitleColor(ui::Color::white());
    updateButton->setBackgroundColor(AppColors::primaryDark());
    updateButton->layer().setCornerRadius(10);
    updateButton->setContentEdgeInsets({12, 24, 12, 24});

    laterButton->setTitle("稍后提醒");
    laterButton->titleLabel().setFont(ui::Font::systemFont(14, ui::FontWeight::Regular));
    // Read at 4.5:1 on the card in either appearance.
    laterButton->setTitleColor(ui::Color::secondaryLabel());

    for (const std::shared_ptr<ui::View>& member : std::initializer_list<std::shared_ptr<ui::View>>{
             titleLabel, versionLabel, descriptionLabel, updateButton, laterButton}) {
        member->setTranslatesAutoresizingMaskIntoConstraints(false);
        stack->addArrangedSubview(member);
    }

    // The card has no height of its own: it follows the stack plus 24 points above and below. On a
    // root 400 points wide the card is 340 wide and the stack 308. Tying the notes to the stack's
    // width gives them a width to wrap at.
    ui::LayoutConstraint::activate({
        card->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
        card->centerYAnchor().constraintEqualTo(root.centerYAnchor()),
        card->widthAnchor().constraintEqualTo(root.widthAnchor(), 0.85),
        stack->topAnchor().constraintEqualTo(card->topAnchor(), 24),
        stack->bottomAnchor().constraintEqualTo(card->bottomAnchor(), -24),
        stack->leadingAnchor().constraintEqualTo(card->leadingAnchor(), 16),
        stack->trailingAnchor().constraintEqualTo(card->trailingAnchor(), -16),
        descriptionLabel->widthAnchor().constraintEqualTo(stack->widthAnchor()),
        updateButton->widthAnchor().constraintEqualToConstant(200),
    });

    // weak_from_this needs a dialog already owned by a shared_ptr, so this cannot move into the
    // constructor. The weak target also avoids a cycle, since the dialog owns the buttons and they
    // hold the handlers.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    updateButton->addTarget(
        weakSelf, [this](ui::Control&) { updateTapped(); }, ui::ControlEvent::TouchUpInside);
    laterButton->addTarget(
        weakSelf, [this](ui::Control&) { laterTapped(); }, ui::ControlEvent::TouchUpInside);
}

void UpdateDialog::configure(const UpdateInfo& info) {
    // A version the server already writes with its "v" is not given a second one.
    const bool prefixed = info.version.starts_with('v') || info.version.starts_with('V');
    // "1.4.0" becomes "v1.4.0", while "V2" is shown unchanged.
    versionLabel->setText(prefixed ? info.version : "v" + info.version);
    // The default text stands in for absent notes only; notes sent as an empty string stay empty.
    descriptionLabel->setText(info.releaseNotes.value_or(defaultReleaseNotes));
    // An absent flag counts as not forced, so the button stays.
    laterButton->setHidden(info.forceUpdate.value_or(false));
}

void UpdateDialog::updateTapped() {
    if (updateInfo && updateInfo->downloadUrl && !updateInfo->downloadUrl->empty()) {
        // Only web links are handed to the system, whatever the server sent.
        openWebLink(absoluteURL(*updateInfo->downloadUrl));
    }
    dismiss(true);
}

void UpdateDialog::laterTapped() { dismiss(true); }
