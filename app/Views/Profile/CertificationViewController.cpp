#include "Views/Profile/CertificationViewController.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "Constants/AppColors.h"
#include "ViewModels/CertificationViewModel.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/LoadBinding.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/PictureWork.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"

namespace {

struct StatusLook {
    const char* text;
    ui::Color color;
    // Whether a new application makes sense in this state.
    bool open;
};

// The status colour as it reads on the screen's background: a deeper shade of it in the light
// appearance, where the bright one fades into white.
ui::Color statusColor(std::uint32_t onLight, const ui::Color& onDark) {
    return ui::Color::dynamic(ui::Color::fromHex(onLight), onDark.resolved(ui::UserInterfaceStyle::Dark));
}

StatusLook look(CertificationStatus status) {
    switch (status) {
    case CertificationStatus::notVerified: break;
    case CertificationStatus::pending: return {"认证审核中", statusColor(0xB25000, ui::Color::systemOrange()), false};
    case CertificationStatus::verified: return {"已认证", statusColor(0x1E7B34, ui::Color::systemGreen()), false};
    case CertificationStatus::rejected: return {"认证被拒绝", statusColor(0xC41D23, AppColors::danger()), true};
    }
    return {"尚未认证", statusColor(0x636366, ui::Color::systemGray()), true};
}

} // namespace

CertificationViewController::CertificationViewController()
    : viewModel(std::make_unique<CertificationViewModel>()),
      scrollView(std::make_shared<ui::ScrollView>()),
      contentStack(std::make_shared<ui::StackView>()),
      statusLabel(std::make_shared<ui::Label>()),
      realNameField(std::make_shared<ui::TextField>()),
      idNumberField(std::make_shared<ui::TextField>()),
      frontImageButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      backImageButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      submitButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      errorView(std::make_shared<ErrorView>()) {}

CertificationViewController::~CertificationViewController() = default;

void CertificationViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
    observeViewModel();
    loadStatus();
}

// ---- building the view ----

void CertificationViewController::setupViews() {
    setTitle("实名认证");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    statusLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Medium));
    statusLabel->setTextAlignment(ui::TextAlignment::Center);

    realNameField->setPlaceholder("真实姓名");
    realNameField->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    idNumberField->setPlaceholder("身份证号");
    idNumberField->setBorderStyle(ui::TextBorderStyle::RoundedRect);

    frontImageButton->setTitle("上传身份证正面");
    backImageButton->setTitle("上传身份证背面");
    for (ui::Button* photoButton : {frontImageButton.get(), backImageButton.get()}) {
        photoButton->setBackgroundColor(ui::Color::systemGray5());
        photoButton->layer().setCornerRadius(8);
    }

    submitButton->setTitle("提交认证");
    submitButton->setBackgroundColor(AppColors::primaryDark());
    submitButton->setTitleColor(ui::Color::white());
    submitButton->setTitleColor(ui::Color::white(), ui::ControlState::Disabled);
    submitButton->layer().setCornerRadius(10);

    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    frontImageButton->addTarget(
        weakSelf, [this](ui::Control&) { uploadFront(); }, ui::ControlEvent::TouchUpInside);
    backImageButton->addTarget(
        weakSelf, [this](ui::Control&) { uploadBack(); }, ui::ControlEvent::TouchUpInside);
    submitButton->addTarget(
        weakSelf, [this](ui::Control&) { submit(); }, ui::ControlEvent::TouchUpInside);

    contentStack->setAxis(ui::LayoutAxis::Vertical);
    contentStack->setSpacing(16);
    for (const std::shared_ptr<ui::View>& item :
         {std::shared_ptr<ui::View>(statusLabel), std::shared_ptr<ui::View>(realNameField),
          std::shared_ptr<ui::View>(idNumberField), std::shared_ptr<ui::View>(frontImageButton),
          std::shared_ptr<ui::View>(backImageButton), std::shared_ptr<ui::View>(submitButton)})
        contentStack->addArrangedSubview(item);

    pinScrollColumn(root, root.safeAreaLayoutGuide().topAnchor(), *scrollView, *contentStack,
                    {.top = 24, .left = 20, .bottom = 24, .right = 20});
    // Just below required: a part of the form folded away by the stack has no height.
    for (const auto& [part, height] : std::initializer_list<std::pair<ui::View*, double>>{{realNameField.get(), 44},
                                                                                          {idNumberField.get(), 44},
                                                                                          {frontImageButton.get(), 80},
                                                                                          {backImageButton.get(), 80},
                                                                                          {submitButton.get(), 50}}) {
        auto tall = part->heightAnchor().constraintEqualToConstant(height);
        tall->setPriority(999);
        tall->setActive(true);
    }
    errorView->useSystemColours();
    PlaceholderStack::centreOver(root, *scrollView, {errorView});
    updateStatusDisplay(viewModel->certificationStatus);
}

// The status line follows the view model; a submission covers the screen while it runs and its
// outcome is told with a toast.
void CertificationViewController::observeViewModel() {
    load.attach(*this, {.reload = [this] { loadStatus(); }, .hasContent = [this] { return viewModel->hasStatus(); }},
                {.errorView = errorView, .content = {scrollView}, .errorSaysWhy = true, .readAgainWhenShown = true});
    const auto withSelf = [this](auto action) {
        return whileAlive(*this, [this, action](const auto& value) { action(*this, value); });
    };
    // A subscriber hears of a value before it is stored: each works from the value it is given.
    subscriptions.push_back(viewModel->certificationStatus.sink(
        withSelf([](CertificationViewController& self, const CertificationStatus& status) {
            self.updateStatusDisplay(status);
        })));
    subscriptions.push_back(
        viewModel->isLoading.sink(withSelf([](CertificationViewController& self, const bool& loading) {
            self.load.setLoading(loading);
            self.updateSubmitButton(loading, self.viewModel->certificationStatus);
        })));
    subscriptions.push_back(viewModel->errorMessage.sink(
        withSelf([](CertificationViewController& self, const std::optional<std::string>& message) {
            if (message) Toast::showError(*message, *self.view());
        })));
    subscriptions.push_back(viewModel->successMessage.sink(
        withSelf([](CertificationViewController& self, const std::optional<std::string>& message) {
            if (message) Toast::showSuccess(*message, *self.view());
        })));
}

// The status line follows the view model's status as it is stored; an answer that stores none (the
// same status again) still shows the form, now that the status is known.
void CertificationViewController::loadStatus() {
    viewModel->fetchStatus(load.read([this] { updateStatusDisplay(viewModel->certificationStatus); }));
}

void CertificationViewController::updateStatusDisplay(CertificationStatus status) {
    // A status not read yet is none: no line, and no form to apply with.
    const bool known = viewModel->hasStatus();
    const StatusLook shown = look(status);
    statusLabel->setText(known ? shown.text : "");
    statusLabel->setTextColor(shown.color);
    // An application approved or waiting for review asks for nothing: the form folds away and the
    // status stands alone.
    for (ui::View* formPart :
         std::initializer_list<ui::View*>{realNameField.get(), idNumberField.get(), frontImageButton.get(),
                                          backImageButton.get(), submitButton.get()})
        formPart->setHidden(!known || !shown.open);
    updateSubmitButton(viewModel->isLoading, status);
}

// Open for a new application unless one is under way, waiting for review or already approved.
void CertificationViewController::updateSubmitButton(bool loading, CertificationStatus status) {
    const bool enabled = !loading && viewModel->hasStatus() && look(status).open;
    submitButton->setEnabled(enabled);
    submitButton->setAlpha(enabled ? 1.0 : 0.5);
}

// ---- photos ----

void CertificationViewController::uploadFront() {
    if (isPreparingPhoto) return;
    pickingBack = false;
    openPhotoPicker();
}

void CertificationViewController::uploadBack() {
    if (isPreparingPhoto) return;
    pickingBack = true;
    openPhotoPicker();
}

void CertificationViewController::openPhotoPicker() {
    auto picker = std::make_shared<ui::ImagePickerController>();
    picker->setSourceType(ui::ImagePickerSourceType::PhotoLibrary);
    picker->setDelegate(std::static_pointer_cast<CertificationViewController>(shared_from_this()));
    present(picker, true);
}

void CertificationViewController::didFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                                const ui::ImagePickerInfo& info) {
    picker.dismiss(true);
    if (!info.originalImage || isPreparingPhoto) return;
    // Encoded again from the pixels: no location, camera or other data of the file goes along. A
    // camera-sized photo takes longer than a frame to encode, so it is encoded off the main queue
    // under the overlay, and the photo buttons and submit wait for it.
    isPreparingPhoto = true;
    const bool back = pickingBack;
    auto overlay = std::make_shared<LoadingView>(*view());
    overlay->show();
    PictureWork::run(
        weak_from_this(), [image = info.originalImage] { return image->jpegData(photoQuality); },
        [this, back, overlay](std::vector<std::uint8_t> jpeg) {
            overlay->hide();
            isPreparingPhoto = false;
            if (jpeg.empty()) return;
            std::string bytes(jpeg.begin(), jpeg.end());
            if (back) {
                backImageData = std::move(bytes);
                backImageButton->setTitle("已选择背面 ✓");
            } else {
                frontImageData = std::move(bytes);
                frontImageButton->setTitle("已选择正面 ✓");
            }
        });
}

void CertificationViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker) {
    picker.dismiss(true);
}

// ---- submitting ----

void CertificationViewController::submit() {
    if (isPreparingPhoto) return;
    const std::string realName = realNameField->text();
    if (realName.empty()) return;
    const std::string idNumber = idNumberField->text();
    if (idNumber.empty()) return;
    view()->endEditing(true);
    viewModel->submitCertification(realName, idNumber, frontImageData, backImageData, std::nullopt, std::nullopt);
}
